// Queries the shell's views ask every frame: a tab's icon and title, the active tab's connection and
// the number of problems. They change nothing and keep nothing.
#pragma once

#include "model/tabs.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvex::model {

// The tab's owner's title; U+E076 and the key's kind when the owner no longer knows the tab. Without
// an owner: "tags" shows the project's file name (`Project::file_name`) with U+E17F, "decoder" shows
// "Decoder" with U+E1F2, any other kind U+E076 and the kind. Asks the owner on every call.
TabTitle tab_title(const Registry& registry, const halvex::TabKey& key, std::string_view project_file_name);

// A copy of the first merged summary of the active tab's connection; none without an active tab,
// without a target, or for a target no plug-in lists.
std::optional<ConnectionSummary> active_connection(const Registry& registry, const TabStrip& strip);

// Problem rows of every plug-in whose level is not 2.
std::size_t problem_count(const Registry& registry);

}  // namespace halvex::model
