// The project section's Tags tree: a root row that opens the tags page, then the project's tags under
// one heading per connection, each tag a row that opens the tag at its source, or selects it on the
// tags page when its plug-in names no view for it. Clicks become intents.
#pragma once

#include "frame/intent.hpp"
#include "registry/registry.hpp"

#include <halvex/project_records.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

// The item a view shows, as the tree marks it: an MQTT topic (with its metric or path) and a number.
struct TagSelection {
    project::MqttAddress topic;
    std::optional<std::uint64_t> number;
};

struct TagTreeRow {
    std::string tag;  // the tag's id
    std::optional<std::string> connection;
    project::TagAddress address;
    std::string label;
    std::optional<std::uint64_t> number;  // drawn on the colour mark
    std::string hover;                    // the tooltip
    bool has_source = false;              // its plug-in names a view that shows it
};

struct TagGroup {
    std::string heading;
    std::vector<TagTreeRow> rows;
};

// What the tree draws, borrowed for one frame.
struct TagsTreeInput {
    std::string_view title;  // the root row's
    std::string_view count;
    bool selected = false;  // the root row's
    std::span<const TagGroup> groups;
    const TagSelection* selection = nullptr;
    const Registry* registry = nullptr;
};

// The project's tags by connection, groups in the order their first tag comes; a group's heading is
// the connection's name, or its id when no plug-in lists it. A row's tooltip is the tag's id and,
// when its plug-in is known, its address ("pump.speed · 40001").
std::vector<TagGroup> tag_groups(const Registry& registry, std::span<const project::ProjectTag> tags);

// A row's colour mark: none without a connection; the connection's colour when a plug-in lists it,
// else grey.
std::optional<tessel_ui::Colour> tag_mark(const Registry& registry, const std::optional<std::string>& connection);

// Only an MQTT topic row can be selected: when the selection names the same topic, metric, path and
// number.
bool tag_row_selected(const TagTreeRow& row, const TagSelection* selection);

void tags_tree(tessel_ui::Ui& ui, const TagsTreeInput& in, Intents& out);

}  // namespace halvex::frame
