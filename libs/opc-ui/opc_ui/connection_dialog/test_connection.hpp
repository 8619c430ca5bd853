// "Test connection": the form's profile connects under a fresh connection id, the engine opens a
// session exactly as for a saved connection (endpoint choice, login, certificate checks, the
// user's trust decision), and the dialog closes it again; nothing is saved. Here: starting a test,
// the status line of a failure, and clearing what the last outcome left.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/live/failure.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::connection_dialog {

// The dialog reads a failure by the live state's eight kinds; each has its title.
using FailureKind = live::FailureKind;

// "Unreachable", "Certificate rejected", "Not trusted by the server", "Login refused", "Not sent: a
// password in clear text", "Security not offered", "Key passphrase", "Connection failed".
std::string_view failure_title(FailureKind kind);

// Result(the kind's title, the detail, failure).
StatusLine failure_status(FailureKind kind, std::string detail);

// The kind and the engine's explanation of a failed Get endpoints request.
StatusLine endpoints_failure_status(const opc_engine::engine::shared::EndpointsFailed& failed);

// Starts the test of `profile` with the secrets to use (a text each, possibly empty) and the id of
// the saved profile the form edits, or sets the status that says why it could not start. The id
// is registered among the live link's test connections and kept with the dialog's tests; `now` is
// the monotonic instant the test starts at.
void start_test(NewConn& dialog, live::LiveLink& live, const store::Profile& profile, std::string_view password,
                std::string_view key_passphrase, std::optional<std::string> editing_id,
                std::chrono::steady_clock::time_point now);

// The dialog closes: the live link forgets the test connections it started, so that neither the
// list nor the trust prompt keeps entries no dialog will ever look at.
void forget_tests(NewConn& dialog, live::LiveLink& live);

// Clears the status line, the not-trusted hint and the security advice, unless a test or a Get
// endpoints request is still under way.
void clear_outcome(NewConn& dialog);

// Validates the form and shows the problems: the section of the first one and no status. True when
// there are any (the step stops).
bool validate_and_show(NewConn& dialog);

}  // namespace opc_ui::connection_dialog
