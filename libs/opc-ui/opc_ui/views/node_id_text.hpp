// A NodeId as the node views show it, in the user's notation: by namespace index, by namespace
// URI, or by its browse path below the Objects folder.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <opc_core/node_id.hpp>

#include <string>

namespace opc_ui::views {

// "ns=2;s=Pump" (no "ns=0;"); "nsu=urn:plant;s=Pump" through the connection's namespace array, the
// index form when it has no URI for the index; "/Objects/2:Plant/2:Pump" from the connection's
// node index, the URI form when the index has no path for the node.
std::string node_id_text(const live::ConnSnapshot& conn, const opc_core::NodeId& node, proto::Notation notation);

}  // namespace opc_ui::views
