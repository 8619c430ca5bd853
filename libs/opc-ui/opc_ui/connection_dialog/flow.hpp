// The connection dialog's flow in the plug-in: opening the dialog on a saved connection (its form
// starts from what the secret cache knows of the saved secrets; when it does not know yet, the
// secret worker looks them up and the dialog takes the answer when it comes), the same asked from a
// test connection's trust dialog, and the frame of the open dialog. The dialog's state sits in the
// plug-in's one pending-dialog slot; what the flow and the dialog's steps work on belongs to the
// plug-in and is handed in by reference.
//
// "Test connection": the form's profile connects under a fresh connection id, the engine opens a
// session exactly as for a saved connection (endpoint choice, login, certificate checks, the
// user's trust decision), and the dialog closes it again; nothing is saved. Here: starting a test,
// the status line of a failure, and clearing what the last outcome left.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <opc_engine/engine/shared.hpp>

#include <tessel_ui/ui.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog {

// The section the connection dialog opens on when it is asked for one.
Section opening_section(action::DialogSection section);

// What the dialog reads and changes of the plug-in's: the live link and the last snapshot, the
// pending-dialog slot it sits in, the action queue performed after it in the same frame, the
// notices the frame turns into toasts, the requests for the application, the window and the
// environment its file chooser and secret jobs use, the connect of a saved connection and the
// certificate export it draws above itself.
struct FlowParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    std::optional<dialogs::PendingDialog>& dialog;  // the plug-in's pending dialog
    std::vector<action::UiAction>& actions;
    std::vector<halvex::request::ShowToast>& notices;
    std::vector<halvex::PluginRequest>& app_requests;
    const dialogs::WindowLink& window;
    const hvx_core::EnvLookup& env;
    // A connect under way, or waiting for its secret, is a success.
    std::function<hvx_core::Status(std::string_view)> connect;
    // One frame of the export; false when it closes.
    std::function<bool(tessel_ui::Ui&, trust::CertExportState&)> export_certificate;

};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(parts) {}

    // Opens the dialog on a saved connection at `section`; a toast when the id is not saved.
    void edit(std::string_view id, action::DialogSection section, std::optional<std::string> message);
    // The same asked from a test connection's trust dialog: the open dialog that started the test
    // shows the section instead of a second dialog opening; without it, the tested saved connection
    // opens.
    void edit_tested(const action::EditConnection& asked);

    // One frame of the dialog, drawn from its one state; true while it stays open. When it closes,
    // the test connections it started are forgotten and a protocol picked in its protocol row goes
    // to the application, which opens that protocol's dialog.
    bool show(tessel_ui::Ui& ui, NewConn& dialog);

    // What the dialog's steps work on.
    const FlowParts& parts() const { return parts_; }

private:
    FlowParts parts_;
};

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
