// The icon of an OPC UA page's kind, as its tab and its title path show it.
#pragma once

#include <opc_ui/state/view_key.hpp>

#include <halvex/records.hpp>

namespace opc_ui::proto {

halvex::Glyph view_icon(const ViewKey& key);

}  // namespace opc_ui::proto
