// The dialog that adds monitored items to one subscription: its form (NodeIds typed one a line,
// with the sampling interval and queue size they all ask for), its first state, the check of what
// it sends and its frame. The lines are read when the user confirms; nodes the subscription
// monitors already are left out and counted in a toast.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <halvex/plugin_ctx.hpp>
#include <opc_core/node_id.hpp>
#include <opc_engine/ids.hpp>
#include <tessel_ui/context.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions {

// The add-items dialog's form: the nodes to add to one subscription, one NodeId text a line, with
// the sampling interval and queue size the new items ask for.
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

// What the add-items dialog sends: its NodeId lines read against the connection's namespaces, the
// nodes the subscription monitors already and repeats left out, and the interval and queue size.

// A whole number from 1 to 100,000; an optional "+", digits only, blanks around.
std::optional<std::uint32_t> queue_size(std::string_view text);

struct AddItemsRequest {
    action::AddItems action;
    std::size_t already = 0;  // lines naming a node the subscription monitors already
};

// The items the form adds, or the sentence of the first problem: a line that is no NodeId ("Line
// {}: " and why, lines counted from 1 with blank and "#" comment lines), nothing new to add, the
// sampling interval, the queue size. A line ends at a line feed, a carriage return before it dropped.
std::expected<AddItemsRequest, std::string> add_items_request(const subscriptions::AddItemsForm& form);

// The first state of the add-items dialog of one subscription, from the snapshot's rows and the
// live entry's record of the subscription.
// None when the connection row or its subscription is missing. `node`, when given, is the nodes
// text's first line.
std::optional<AddItemsForm> add_items_form(const live::Snapshot& snapshot, const live::LiveLink& live,
                                           std::string_view id, opc_engine::SubId sub,
                                           std::optional<std::string_view> node);

// One frame; true while it stays open. A confirmation queues one AddItems and, when lines were left
// out as monitored already, a toast into `toasts`.
bool show_add_items(subscriptions::AddItemsForm& form, tessel_ui::Context& ctx, std::vector<UiAction>& actions,
                    std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::subscriptions
