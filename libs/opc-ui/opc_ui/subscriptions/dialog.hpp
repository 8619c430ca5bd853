// The dialog that creates a subscription on a connection or changes one: its form, the strict
// reading of the intervals typed into it (the sampling interval's is the add-items dialog's too)
// and its frame. Its name, publishing interval and sampling interval are text, read only when the
// user confirms. A valid form queues one create or change; the server's answer comes back through
// the engine, not through the dialog.
#pragma once

#include <opc_ui/action/ui_action.hpp>

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>
#include <tessel_ui/context.hpp>

#include <cstdint>
#include <expected>
#include <optional>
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
std::expected<UiAction, std::string> subscription_request(const subscriptions::SubscriptionForm& form);

// "New subscription on {connection}", or "Modify {name}" with the name as typed so far.
std::string subscription_title(const subscriptions::SubscriptionForm& form);

// One frame; true while it stays open. Enter in the Name field counts as the primary button.
bool show_subscription_form(subscriptions::SubscriptionForm& form, tessel_ui::Context& ctx, std::vector<UiAction>& actions);

}  // namespace opc_ui::subscriptions
