// The connection dialog's per-frame function, called by the plug-in's dialog host while the dialog
// is open. Each frame it takes in every answer it waits for, draws the modal (the frame and the
// open section), shows the nested certificate export on top, and last carries out the one action
// the user asked for. It never waits: slow steps are started and their answers polled.
//
// Save and Save and connect: the checks, the profile with a trust taken during a test carried over,
// and the secret writes that must succeed before the profile is stored. A save that writes a secret
// waits for the worker's answer (taken by a later frame); one that only removes entries finishes at
// once. Then the last step stores the profile.
//
// What the dialog takes in at the start of each frame, before it draws (connection_dialog/
// show_answers.cpp): the answers of the save's secret job, of the secret-state probe and of the
// saved-secret read for a test, the Get endpoints answer, the progress of the test session and the
// file chooser's answer. Each step looks without waiting and clears what it waited for once the
// answer is in; the steps that read an answer are split from the lookups, so that a table of
// answers can drive them directly.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>

#include <opc_engine/engine/shared.hpp>

#include <tessel_ui/ui.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::connection_dialog {

// True while the dialog stays open; the host drops the state when it returns false.
bool show(tessel_ui::Ui& ui, const FlowParts& parts, NewConn& dialog);

// The one action the user asked for in a frame, carried out after the dialog is drawn: Get
// endpoints, Test connection, Save, Save and connect, Cancel, and the actions on our own
// certificate and on the security advice.
//
// Takes `action` (it is none afterwards) and carries it out; true when the dialog closes.
bool carry_out_action(NewConn& dialog, const FlowParts& parts, std::chrono::steady_clock::time_point now);

// Stops a test or a save-and-connect that would send a password readable: the Identity section
// and the status say why. True when it stopped.
bool stop_plain_password(NewConn& dialog);

// The save asked for (`connect` for Save and connect); true when the dialog closes now.
bool save_action(NewConn& dialog, const FlowParts& parts, bool connect);

// The secret writes and removals a save of the form does, by its login kind; a removal is left
// out when `known_absent` says the entry is not there.
std::vector<SecretOp> save_secret_ops(const Form& form, const std::function<bool(store::SecretKind)>& known_absent);

// The thumbprint the user trusted permanently during the last test, while the form's address is
// still the tested one.
std::optional<std::string> carried_thumbprint(const NewConn& dialog, const live::LiveLink& live);

// The last step of a save, once the profile's secrets are written: store the profile, make a trust
// decision taken during a test permanent (else keep the trust stored with the profile), connect when
// asked, and tell the user. True when the dialog closes; false when the store could not be written
// (`save_error` says why, and the form stays as it is for another try).
bool finish_save(NewConn& state, const FlowParts& parts, SaveRequest request);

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
void take_file_answer(NewConn& dialog, std::vector<halvex::request::ShowToast>& notices);

// Our own certificate's SHA-1 thumbprint, when the engine has one; read under its lock.
std::optional<std::string> our_thumbprint(const live::LiveLink& live);



}  // namespace opc_ui::connection_dialog
