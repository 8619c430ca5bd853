/*
 * Runs the dialog's frame around one shared state, NewConn, whose `action` field links the steps.
 * Drawing sets it, and so may an answer taken in before drawing, when a save or test that waited
 * for endpoints is asked for again; carry_out_action then empties it and acts on it at the end of
 * the frame. A test goes through the form checks, the endpoint step and the clear-text password
 * check, and may then wait some frames for a saved secret. Closing is decided either by a finished
 * save or by the action.
 */
#include <opc_ui/connection_dialog/show.hpp>

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/connection_dialog/frame.hpp>
#include <opc_ui/connection_dialog/secret_jobs.hpp>

#include <hvx_core/secret_store.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/widgets/modal.hpp>

#include <chrono>

namespace opc_ui::connection_dialog {
namespace {

// Answers are looked for only while a frame is drawn, so without input from the user one may lie
// ready for about this long before it is taken.
constexpr auto poll_interval = std::chrono::milliseconds(250);

// None covers several cases alike: no engine, no secrets link, no store, or a store of a kind not
// listed here.
sections::SecretBackend secret_backend(const live::LiveLink& live) {
    using sections::SecretBackend;
    if (!live.engine || !live.secrets) return SecretBackend::None;
    // There are two levels to test: the outer result first, then the store it holds. `*store` may
    // be read only once the first test has passed.
    const auto store = live.secrets->store().get();
    if (!store || !*store) return SecretBackend::None;
    switch ((*store)->backend_kind()) {
    case hvx_core::keychain_backend: return SecretBackend::Keychain;
    case hvx_core::encrypted_file_backend: return SecretBackend::EncryptedFile;
    case hvx_core::memory_backend: return SecretBackend::Memory;
    default: return SecretBackend::None;
    }
}

// Read once per frame; the file chooser's opener is used within the frame only.
sections::SectionInputs section_inputs(const FlowParts& parts) {
    const live::LiveLink& live = parts.live;
    sections::SectionInputs inputs;
    inputs.site_names = live.store.sites;
    inputs.secret_backend = secret_backend(live);
    inputs.our_thumbprint = our_thumbprint(live);
    // The lambda keeps a reference to `parts`, not a copy, so calling it after this frame's
    // `parts` is gone would be an error.
    inputs.open_file = [&parts](halvex::FileRequest request) {
        return dialogs::file::spawn(parts.window.dialog_host(), std::move(request), parts.env);
    };
    return inputs;
}

// Everything the dialog waits for, taken in before it draws; true when a finished save closes it.
bool take_answers(NewConn& dialog, const FlowParts& parts, std::chrono::steady_clock::time_point now) {
    live::LiveLink& live = parts.live;
    // A save that closes the dialog leaves the other answers untaken, since the state is about to
    // be dropped. A failed save returns false, and the rest are taken as usual.
    if (take_save_answer(dialog, parts)) return true;
    take_secret_states(dialog);
    take_test_secret(dialog, live, now);
    take_endpoints_answer(dialog, live);
    take_test_progress(dialog, live, now);
    return false;
}

}  // namespace

bool show(tessel_ui::Ui& ui, const FlowParts& parts, NewConn& dialog) {
    tessel_ui::Context& ctx = ui.ctx();
    // One clock reading serves the whole frame, so a test's start and its set-up time are both
    // measured from frame times.
    const auto now = std::chrono::steady_clock::now();
    bool closing = take_answers(dialog, parts, now);
    if (!closing) {
        if (waiting(dialog)) ctx.request_repaint_after(poll_interval);
        take_file_answer(dialog, parts.notices);
        const sections::SectionInputs inputs = section_inputs(parts);
        bool close_request = false;
        // Closing overrides whatever action is already set, including a save or test that an
        // endpoint answer has just asked for again in this frame.
        if (frame(ctx, {dialog, close_request, inputs}) || close_request) dialog.action = DialogAction::Cancel;
        if (dialog.export_dialog && !parts.export_certificate(ui, *dialog.export_dialog)) dialog.export_dialog.reset();
        // Comes after the nested export is drawn, so an export opened by this action first appears
        // in the next frame.
        closing = carry_out_action(dialog, parts, now);
    }
    // Both ways of closing, the finished save and the action, pass through here.
    if (closing) tessel_ui::widgets::forget_modal(ctx, std::string(dialog_window_id));
    return !closing;
}

namespace {

// Cut from the check's text because the status title already begins with these words.
constexpr std::string_view not_sent_prefix = "Not sent: ";

// What a test of an edited connection reads from the store because it was not typed.
SavedSecretsRead secrets_to_read(const Form& form, std::string profile_id) {
    // A secret is read only if the login kind uses it and its field is empty. With a UserName
    // login and both fields empty, read_password is true and read_key_passphrase stays false.
    SavedSecretsRead read;
    read.profile_id = std::move(profile_id);
    read.typed_password = hvx_core::Secret(form.password);
    read.typed_key_passphrase = hvx_core::Secret(form.key_passphrase);
    read.read_password = form.login_kind == LoginKind::UserName && form.password.empty();
    read.read_key_passphrase = form.login_kind == LoginKind::Certificate && form.key_passphrase.empty();
    return read;
}

// Each step may end the attempt. When the endpoint list has to come first, its answer asks for
// Test again and this function runs once more from the top.
void test_action(NewConn& dialog, const FlowParts& parts, std::chrono::steady_clock::time_point now) {
    live::LiveLink& live = parts.live;
    if (validate_and_show(dialog)) return;
    // A second click is dropped while a test is waiting for its secret or its session is not yet
    // over.
    if (dialog.test_secret_reply || dialog.test.phase != TestPhase::None) return;
    if (endpoints_first(dialog, live, Resume::Test)) return;
    if (validate_and_show(dialog) || stop_plain_password(dialog)) return;
    const std::optional<std::string> id = dialog.editing_id();
    // The profile is built from the form now, so edits made while the saved secret is being read
    // do not reach this test. A new connection has no id yet and uses "test".
    store::Profile profile = dialog.form.to_profile(id.value_or("test"));
    SavedSecretsRead read = secrets_to_read(dialog.form, id.value_or(""));
    if (live.engine && id && (read.read_password || read.read_key_passphrase)) {
        dialog.untrusted_hint = false;
        dialog.status = StatusBusy{"Reading the saved password…"};
        // Must be built before `read` is moved into the call below. It holds what the user typed,
        // for the case that the worker gives no answer.
        SavedSecrets typed{read.typed_password, read.typed_key_passphrase};
        dialog.test_secret_reply = TestSecretWait{read_saved_secrets(live.secrets, parts.window.wake.callback, std::move(read)),
                                                  std::move(profile), std::move(typed)};
        return;
    }
    // Reached when nothing has to be read: the needed secrets were typed, the login uses none, the
    // profile is new, or there is no engine.
    start_test(dialog, live, profile, dialog.form.password, dialog.form.key_passphrase, id, now);
}

// A running save keeps the dialog open, as its answer still has to be taken. A test does not: the
// wait for its secret is dropped, a live session is told to disconnect, and the dialog closes
// without waiting for that.
bool cancel_action(NewConn& dialog, live::LiveLink& live) {
    if (dialog.save_job) return false;
    dialog.test_secret_reply.reset();
    if (dialog.test.phase != TestPhase::None && live.engine) live.engine->send(opc_engine::engine::Disconnect{dialog.test.conn});
    dialog.test.phase = TestPhase::None;
    return true;
}

void copy_thumbprint(const FlowParts& parts) {
    // Without a certificate of our own nothing is copied and nothing is said.
    if (auto thumbprint = our_thumbprint(parts.live)) parts.actions.push_back(action::CopyText{"Thumbprint", std::move(*thumbprint)});
}

}  // namespace

bool stop_plain_password(NewConn& dialog) {
    const std::optional<std::string> check = plain_password_check(dialog.form);
    if (!check) return false;
    // A view into `check`, which must therefore outlive it; the status gets its own string.
    std::string_view why = *check;
    if (why.starts_with(not_sent_prefix)) why.remove_prefix(not_sent_prefix.size());
    dialog.section = Section::Identity;
    dialog.status = StatusResult{"Not sent: a password in clear text", std::string(why), false};
    return true;
}

bool carry_out_action(NewConn& dialog, const FlowParts& parts, std::chrono::steady_clock::time_point now) {
    // Emptied before the switch, so an action runs once, even when its step returns early or
    // refuses.
    const std::optional<DialogAction> action = std::exchange(dialog.action, std::nullopt);
    if (!action) return false;
    live::LiveLink& live = parts.live;
    switch (*action) {
        case DialogAction::AskEndpoints: get_endpoints(dialog, live, Resume::Nothing); return false;
        case DialogAction::Test: test_action(dialog, parts, now); return false;
        case DialogAction::Save: return save_action(dialog, parts, false);
        case DialogAction::SaveAndConnect: return save_action(dialog, parts, true);
        case DialogAction::Cancel: return cancel_action(dialog, live);
        case DialogAction::CopyThumbprint: copy_thumbprint(parts); return false;
        case DialogAction::ExportCertificate:
            dialog.export_dialog = trust::CertExportState::open(dialogs::home_folder(parts.env));
            return false;
        case DialogAction::PickEndpoint: pick_offered_endpoint(dialog, live); return false;
    }
    return false;
}

}  // namespace opc_ui::connection_dialog
