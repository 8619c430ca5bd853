// The two subscription dialogs.
//
// The dialog that creates a subscription on a connection or changes one: its form, the strict
// reading of the intervals typed into it (the sampling interval's is the add-items dialog's too)
// and its frame. Its name, publishing interval and sampling interval are text, read only when the
// user confirms. A valid form queues one create or change; the server's answer comes back through
// the engine, not through the dialog.
//
// The dialog that adds monitored items to one subscription (subscriptions/add_items_dialog.cpp):
// its form (NodeIds typed one a line, with the sampling interval and queue size they all ask for),
// its first state, the check of what it sends and its frame. The lines are read when the user
// confirms; nodes the subscription monitors already are left out and counted in a toast.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/context.hpp>

#include <halvex/plugin_ctx.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions {

// The subscription dialog's form: a new subscription or the edit of one, with its texts as the
// dialog shows them.
enum class FormMode : std::uint32_t { New = 0, Edit = 1 };

struct SubscriptionForm {
    std::string conn_id;
    std::string connection_name;
    std::string name;
    std::string interval;  // the publishing interval in ms, decimal digits
    std::string sampling;  // the sampling interval in ms as a number text; "-1": the publishing interval
    std::vector<opc_engine::engine::ItemRequest> items;
    std::optional<std::string> message;
    FormMode mode = FormMode::New;
    opc_engine::SubId sub;  // 0 for a new one
    bool fresh = true;      // set when made; the dialog host's
    bool name_focused = false;  // the Name field held the keyboard in the last frame (Enter leaves it)
};

SubscriptionForm subscription_form(FormMode mode, opc_engine::SubId sub, std::string conn_id,
                                   std::string connection_name, std::string name, std::uint32_t interval_ms,
                                   double sampling_ms);

// What the subscription and add-items dialogs accept before anything is sent: intervals and queue
// sizes typed as text, read strictly, and the one action a valid subscription form queues.

inline constexpr std::string_view sampling_message =
    "Sampling interval is -1 (the publishing interval), 0 (as fast as the server can) or a number of milliseconds.";

// A whole number of milliseconds from 1 to one day; an optional "+", digits only, blanks around.
std::optional<std::uint32_t> publishing_interval(std::string_view text);

// A finite number of milliseconds, -1 or more: -1 follows the publishing interval, 0 is as fast as
// the server can. Fractions pass.
std::optional<double> sampling_interval(std::string_view text);

// The create or the change the form asks for, or the sentence of its first wrong field (name,
// publishing interval, sampling interval, in that order). A create carries the form's nodes.
std::expected<action::UiAction, std::string> subscription_request(const subscriptions::SubscriptionForm& form);

// "New subscription on {connection}", or "Modify {name}" with the name as typed so far.
std::string subscription_title(const subscriptions::SubscriptionForm& form);

// One frame; true while it stays open. Enter in the Name field counts as the primary button.
bool show_subscription_form(subscriptions::SubscriptionForm& form, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

// The add-items dialog.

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
std::optional<AddItemsForm> add_items_form(const live::Snapshot& snapshot, const live::EngineView& live,
                                           std::string_view id, opc_engine::SubId sub,
                                           std::optional<std::string_view> node);

// One frame; true while it stays open. A confirmation queues one AddItems and, when lines were left
// out as monitored already, a toast into `toasts`.
bool show_add_items(subscriptions::AddItemsForm& form, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions,
                    std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::subscriptions
