// The add-items dialog's form: the nodes to add to one subscription, one NodeId text a line, with
// the sampling interval and queue size the new items ask for.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_engine/ids.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace opc_ui::subscriptions {

struct AddItemsForm {
    std::string conn_id;
    std::string subscription_name;
    std::vector<std::string> namespaces;  // the connection's namespace URIs, in index order
    std::string nodes;                    // one NodeId a line
    std::string sampling;                 // a number text; "-1": the publishing interval
    std::string queue_size = "1";
    std::optional<std::string> error;     // the host's validation message
    std::set<opc_core::NodeId> existing;  // the nodes the subscription monitors already
    opc_engine::SubId sub;
    bool fresh = true;  // set when made; the dialog host's
};

}  // namespace opc_ui::subscriptions
