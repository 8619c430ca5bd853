/*
 * Starts a save from the dialog's form. `save_action` first lets `save_refused` stop it, then
 * builds the profile and the list of secret changes. When a secret has to be written, the request
 * is parked in `save_job` with its pending reply, and the dialog stays open; otherwise
 * `finish_save` stores the profile at once. The profile id must be settled before the secrets are
 * handled, because they are filed under it.
 */
#include <opc_ui/dialogs/new_conn/show_save.hpp>

#include <opc_ui/dialogs/new_conn/endpoints_request.hpp>
#include <opc_ui/dialogs/new_conn/finish_save.hpp>
#include <opc_ui/dialogs/new_conn/secret_jobs.hpp>
#include <opc_ui/dialogs/new_conn/show_actions.hpp>
#include <opc_ui/dialogs/new_conn/test_connection.hpp>
#include <opc_ui/trust/review.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_engine/wall_time.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

namespace opc_ui::dialogs::new_conn {
namespace {

using store::SecretKind;

// An op with text writes the secret and one without text removes it; `writes_something` tells them
// apart by that.
SecretOp write_op(SecretKind kind, const std::string& text) { return SecretOp{kind, hvx_core::Secret(text)}; }
SecretOp remove_op(SecretKind kind) { return SecretOp{kind, std::nullopt}; }

bool writes_something(const std::vector<SecretOp>& ops) {
    return std::ranges::any_of(ops, [](const SecretOp& op) { return op.text.has_value(); });
}

// The profile the form saves: its id, and the trust a test of the same address took, dated today.
Profile saved_profile(const NewConn& dialog, const live::LiveLink& live, const std::optional<std::string>& thumbprint) {
    // `finish_save` sets `kept_as` when storing a new profile failed, so another try keeps the id
    // its secrets were already written under instead of making a new one.
    const std::string id = dialog.form.editing ? dialog.form.editing->id
                           : dialog.kept_as    ? *dialog.kept_as
                                               : store::unique_profile_id(live.store, dialog.form.name);
    Profile profile = dialog.form.to_profile(id);
    // Without a thumbprint the trust fields are left to `finish_save`, which copies them from the
    // stored profile.
    if (thumbprint) {
        profile.last_trusted_thumbprint = *thumbprint;
        profile.last_trusted_on = trust::date_text(opc_engine::WallTime::now());
    }
    return profile;
}

// Stops the save before anything is stored: problems, endpoints still to come, a password that
// would travel readable. True when it stops.
bool save_refused(NewConn& dialog, live::LiveLink& live, bool connect) {
    if (validate_and_show(dialog)) return true;
    // The resume value records which of the two saves to go on with once the endpoints have
    // arrived.
    if (endpoints_first(dialog, live, connect ? Resume::SaveAndConnect : Resume::Save)) return true;
    dialog.save_error.reset();
    if (validate_and_show(dialog)) return true;
    // A plain save opens no session and sends no password, so this check applies only when
    // connecting.
    return connect && stop_plain_password(dialog);
}

}  // namespace

// Lists the secret changes for the chosen login. An empty password or passphrase field adds no
// write, so a stored secret of that kind stays; kinds the login does not use are removed unless
// known to be absent. An anonymous login with both known absent gives an empty list.
std::vector<SecretOp> save_secret_ops(const Form& form, const std::function<bool(SecretKind)>& known_absent) {
    std::vector<SecretOp> ops;
    const auto remove = [&](SecretKind kind) {
        if (!known_absent(kind)) ops.push_back(remove_op(kind));
    };
    switch (form.login_kind) {
        case LoginKind::UserName:
            if (!form.password.empty()) ops.push_back(write_op(SecretKind::Password, form.password));
            remove(SecretKind::KeyPassphrase);
            break;
        case LoginKind::Certificate:
            if (!form.key_passphrase.empty()) ops.push_back(write_op(SecretKind::KeyPassphrase, form.key_passphrase));
            remove(SecretKind::Password);
            break;
        case LoginKind::Anonymous:
            remove(SecretKind::Password);
            remove(SecretKind::KeyPassphrase);
            break;
    }
    return ops;
}

// A test's trust belongs to the address it was taken for, so it is dropped once the form's address
// differs by more than surrounding blanks, or when the test's connection is gone.
std::optional<std::string> carried_thumbprint(const NewConn& dialog, const live::LiveLink& live) {
    if (!dialog.tested) return std::nullopt;
    if (hvx_core::unicode::trim(dialog.form.url) != hvx_core::unicode::trim(dialog.tested->url)) return std::nullopt;
    const auto test = live.test_connections.find(dialog.tested->conn);
    if (test == live.test_connections.end()) return std::nullopt;
    return test->second.thumbprint_sha1;
}

// True when the dialog can close. False covers a refused or failed save as well as one that waits
// for its secrets.
bool save_action(NewConn& dialog, OpcPlugin& plugin, bool connect) {
    live::LiveLink& live = plugin.live();
    // A save still waiting blocks a second one, which would overwrite its request and reply.
    if (dialog.save_job || save_refused(dialog, live, connect)) return false;
    const std::optional<std::string> thumbprint = carried_thumbprint(dialog, live);
    if (!live.engine) {
        dialog.save_error = "This run shows the fixture (OPC_UI_FIXTURE): connections are not saved.";
        return false;
    }
    Profile profile = saved_profile(dialog, live, thumbprint);
    // The lambda reads `profile.id`, so the list must be built before the profile is moved into
    // the request. Any cached state other than Absent still leads to a removal.
    std::vector<SecretOp> ops = save_secret_ops(dialog.form, [&](SecretKind kind) {
        return secrets::cached_state(*live.secrets, profile.id, store::worker_kind(kind)) == secrets::SecretState::Absent;
    });
    SaveRequest request{{}, std::nullopt, std::move(profile), std::move(ops), thumbprint, connect};
    if (!writes_something(request.ops)) {
        // Removals alone are not waited for: they are started and the save finishes in the same
        // call.
        if (!request.ops.empty()) remove_secrets(live.secrets, request.profile.id, request.ops);
        return finish_save(dialog, plugin, std::move(request));
    }
    dialog.status = StatusBusy{"Saving…"};
    const auto saved = std::ranges::find(live.store.profiles, request.profile.id, &Profile::id);
    // Prepared before the write starts, from the profile as it is stored now; a new connection has
    // none and passes null.
    request.given_up = removal_if_given_up(live.secrets, request.profile.id, request.ops,
                                           saved == live.store.profiles.end() ? nullptr : &*saved);
    request.reply = save_secrets(live.secrets, request.profile.id, request.ops, plugin.wake_callback());
    // Moved last, since the calls above still read the request's id and ops.
    dialog.save_job = std::move(request);
    return false;
}

}  // namespace opc_ui::dialogs::new_conn
