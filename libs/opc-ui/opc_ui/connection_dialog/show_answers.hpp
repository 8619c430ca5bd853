// What the connection dialog takes in at the start of each frame, before it draws: the answers of
// the save's secret job, of the secret-state probe and of the saved-secret read for a test, the Get
// endpoints answer, the progress of the test session and the file chooser's answer. Each step
// looks without waiting and clears what it waited for once the answer is in. The steps that read
// an answer are split from the lookups, so that a table of answers can drive them directly.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/live/failure.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::connection_dialog {

// The save's answer, when it has come: a success finishes the save; true when the dialog closes.
bool take_save_answer(NewConn& dialog, const FlowParts& parts);

// Which secrets the edited profile has saved, when the probe has answered.
void take_secret_states(NewConn& dialog);

// The saved secret a test waited for: the test starts with it (none when the read failed).
void take_test_secret(NewConn& dialog, live::LiveLink& live, std::chrono::steady_clock::time_point now);

// An engine answer to the pending Get endpoints request: an endpoint list goes into the form with
// a row selected, and a save or test that waited for it is asked for again; a failure is the
// status line, and a plain save waiting for it goes on without the endpoints.
void endpoints_answer(NewConn& dialog, const opc_engine::engine::shared::Outcome& outcome);
// The same looked up under the request id; nothing while there is no answer yet.
void take_endpoints_answer(NewConn& dialog, live::LiveLink& live);

// "1 endpoint", "3 endpoints" and the preselected row's policy and mode.
StatusLine endpoints_status(const Form& form);

// What the engine's list says of the test connection.
struct TestSeen {
    opc_engine::engine::shared::ConnState state = opc_engine::engine::shared::ConnState::Connecting;
    std::optional<live::ConnectionFailure> failure;  // with Failed
    std::string policy;                              // the policy and mode it connected with
    store::SecurityMode mode = store::SecurityMode::None;
};
TestSeen test_seen(const opc_engine::engine::shared::ConnRecord& record);

// What following the test asks of the engine.
enum class TestFollowUp : std::uint8_t { Nothing, Disconnect, AskEndpoints };
// Moves the test on by what the engine's list says; `now` gives the session's set-up time.
TestFollowUp follow_test(NewConn& dialog, const TestSeen& seen, std::chrono::steady_clock::time_point now);
// The same looked up in the engine's list, with the follow-up sent.
void take_test_progress(NewConn& dialog, live::LiveLink& live, std::chrono::steady_clock::time_point now);

// Anything the dialog polls for: a save job, a saved-secret read, a Get endpoints request or a
// test session.
bool waiting(const NewConn& dialog);

// The certificate or key file chooser's answer, when it has come; a chooser that could not open
// leaves a notice.
void take_file_answer(NewConn& dialog, std::vector<live::ToastNotice>& notices);

// Our own certificate's SHA-1 thumbprint, when the engine has one; read under its lock.
std::optional<std::string> our_thumbprint(const live::LiveLink& live);

}  // namespace opc_ui::connection_dialog
