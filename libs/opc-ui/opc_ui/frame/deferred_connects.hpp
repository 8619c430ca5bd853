// Connects that waited for a password or key passphrase: once the secret worker answers, the frame
// sends the connect, or drops the connection's row and tells the user why it did not connect.
#pragma once

#include <opc_ui/frame/send_command.hpp>
#include <opc_ui/live/live_link.hpp>

#include <string_view>

namespace opc_ui::frame {

inline constexpr std::string_view could_not_connect = "Could not connect";
inline constexpr std::string_view background_work_failed = "The background work failed";

// Takes every answer that is there, in list order, and keeps the unanswered connects in order. A
// ready connect is sent at once; a refusal, a missing password or a worker that ended without an
// answer ("The background work failed") drops the connection's live entry and leaves the notice
// "Could not connect" with "<profile name>: <why>" (the id when the profile has gone since).
void take_deferred_connects(live::LiveLink& live, const SendCommand& send);

}  // namespace opc_ui::frame
