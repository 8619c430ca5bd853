// The browse section's choice of connection: which saved connections can be browsed now, and which
// of them the section shows.
#pragma once

#include "registry/registry.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvex::frame {

// (plug-in index, connection id) of every connection that is up and whose plug-in says it can be
// browsed now, in the merged order.
std::vector<std::pair<std::size_t, std::string>> browsable_connections(const Registry& registry);

// The one `reveal_target` names when it is browsable, else the first browsable one; none when
// nothing can be browsed.
std::optional<std::pair<std::size_t, std::string>> browsed_connection(
    const std::vector<std::pair<std::size_t, std::string>>& browsable, const std::optional<std::string>& reveal_target);

}  // namespace halvex::frame
