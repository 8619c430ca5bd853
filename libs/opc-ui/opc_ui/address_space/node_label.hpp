// The text under which a view names a node it knows by its NodeId and perhaps by a name of its own:
// that name, else what the connection's node cache calls the node, else the NodeId itself.
#pragma once

#include <opc_ui/address_space/node_index.hpp>

#include <opc_core/node_id.hpp>

#include <optional>
#include <string>

namespace opc_ui::address_space {

// `given` whenever present, also when empty; else the cached entry's label as it stands (also
// when empty); else the NodeId's text ("i=2253", "ns=2;s=Pump.Start"). A null cache knows nothing.
std::string node_label(const NodeIndex* cache, const opc_core::NodeId& node, const std::optional<std::string>& given);

}  // namespace opc_ui::address_space
