// The browse section's choice of connection: which saved connections can be browsed now, and which
// of them the section shows.
#pragma once

#include "registry/registry.hpp"

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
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

// The section's picker, drawn in its switch menu: the caption "Browse" and one chip per offered
// connection that a plug-in lists (an id no plug-in lists any more gives no chip), each with the
// connection's colour, initials, name and protocol code; a click makes its id the browsed one.
void browse_picker(tessel_ui::Ui& ui, std::span<const std::string> offered, const Registry& registry,
                   std::optional<std::string>& browsed);

}  // namespace halvex::frame
