// What the subscription and add-items dialogs accept before anything is sent: intervals and queue
// sizes typed as text, read strictly, and the one action a valid subscription form queues.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/subscriptions/form.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::subscriptions {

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

}  // namespace opc_ui::subscriptions
