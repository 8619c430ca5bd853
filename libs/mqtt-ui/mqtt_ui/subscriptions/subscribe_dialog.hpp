// The subscribe dialog: one subscription added to a saved connection. "Subscribe" keeps it in the
// connection's profile (every later session subscribes to it) and asks the running session to
// subscribe now. The filter is checked by the codec's rules, with the options it is asked with, and
// against the filters the profile already holds.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/engine_command.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::subscriptions {

struct SubscribeDialog {
    std::string conn;
    std::string filter;  // exactly as typed
    std::string note;
    bool no_local = false;
    bool retain_as_published = false;
    std::uint8_t qos = 1;
    std::uint8_t retain_handling = 0;
};

// What the dialog derives from the typed filter every frame.
struct SubscribeCheck {
    std::string filter;                // trimmed
    std::optional<std::string> error;  // the codec's refusal of the trimmed filter, or of No Local on a shared one
    bool duplicate = false;            // the profile already holds exactly this filter
    bool can_subscribe() const { return !error && !duplicate; }
};
SubscribeCheck check_subscription(const SubscribeDialog& dialog, const store::Profile& profile);

// The line under the filter field: its text and whether it is an error.
struct MessageLine {
    std::string text;
    bool error = false;
};
MessageLine message_line(const SubscribeDialog& dialog, const SubscribeCheck& check);

// "Subscribe" carried out on a copy of the profile: the profile with the new subscription (the next
// id after the largest saved one) and the command for the running session.
struct Subscription {
    store::Profile profile;
    mqtt_engine::EngineCommand command;
};
Subscription subscribe(const SubscribeDialog& dialog, const store::Profile& profile);

// What one frame of the dialog asks for.
struct SubscribeFrame {
    bool close = false;
    bool subscribe = false;  // "Subscribe" was clicked (its check passed)
};
// Draws the dialog in its modal frame.
SubscribeFrame show_subscribe(tessel_ui::Context& ctx, SubscribeDialog& dialog, const store::Profile& profile);

}  // namespace mqtt_ui::subscriptions
