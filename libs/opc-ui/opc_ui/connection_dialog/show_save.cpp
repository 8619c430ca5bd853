
#include <opc_ui/connection_dialog/endpoints.hpp>

#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/connection_dialog/secret_jobs.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/trust/review.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_engine/wall_time.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::connection_dialog {
namespace {

using store::SecretKind;

SecretOp write_op(SecretKind kind, const std::string& text) { return SecretOp{kind, hvx_core::Secret(text)}; }
SecretOp remove_op(SecretKind kind) { return SecretOp{kind, std::nullopt}; }

bool writes_something(const std::vector<SecretOp>& ops) {
    return std::ranges::any_of(ops, [](const SecretOp& op) { return op.text.has_value(); });
}

// The profile the form saves: its id, and the trust a test of the same address took, dated today.
store::Profile saved_profile(const NewConn& dialog, const live::LiveLink& live, const std::optional<std::string>& thumbprint) {
    const std::string id = dialog.form.editing ? dialog.form.editing->id
                           : dialog.kept_as    ? *dialog.kept_as
                                               : store::unique_profile_id(live.store, dialog.form.name);
    store::Profile profile = dialog.form.to_profile(id);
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
    if (endpoints_first(dialog, live, connect ? Resume::SaveAndConnect : Resume::Save)) return true;
    dialog.save_error.reset();
    if (validate_and_show(dialog)) return true;
    return connect && stop_plain_password(dialog);
}

}  // namespace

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

std::optional<std::string> carried_thumbprint(const NewConn& dialog, const live::LiveLink& live) {
    if (!dialog.tested) return std::nullopt;
    if (hvx_core::unicode::trim(dialog.form.url) != hvx_core::unicode::trim(dialog.tested->url)) return std::nullopt;
    const auto test = live.test_connections.find(dialog.tested->conn);
    if (test == live.test_connections.end()) return std::nullopt;
    return test->second.thumbprint_sha1;
}

bool save_action(NewConn& dialog, const FlowParts& parts, bool connect) {
    live::LiveLink& live = parts.live;
    if (dialog.save_job || save_refused(dialog, live, connect)) return false;
    const std::optional<std::string> thumbprint = carried_thumbprint(dialog, live);
    if (!live.engine) {
        dialog.save_error = "This run shows the fixture (OPC_UI_FIXTURE): connections are not saved.";
        return false;
    }
    store::Profile profile = saved_profile(dialog, live, thumbprint);
    std::vector<SecretOp> ops = save_secret_ops(dialog.form, [&](SecretKind kind) {
        return secrets::cached_state(*live.secrets, profile.id, store::worker_kind(kind)) == secrets::SecretState::Absent;
    });
    SaveRequest request{{}, std::nullopt, std::move(profile), std::move(ops), thumbprint, connect};
    if (!writes_something(request.ops)) {
        if (!request.ops.empty()) remove_secrets(live.secrets, request.profile.id, request.ops);
        return finish_save(dialog, parts, std::move(request));
    }
    dialog.status = StatusBusy{"Saving…"};
    const auto saved = std::ranges::find(live.store.profiles, request.profile.id, &store::Profile::id);
    request.given_up = removal_if_given_up(live.secrets, request.profile.id, request.ops,
                                           saved == live.store.profiles.end() ? nullptr : &*saved);
    request.reply = save_secrets(live.secrets, request.profile.id, request.ops, parts.window.wake.callback);
    dialog.save_job = std::move(request);
    return false;
}

namespace {

std::string saved_detail(NewConn& state, const store::Profile& profile) {
    std::string detail = fmt::format("{} \u00b7 {}", profile.name, profile.site);
    if (state.endpoints_failed) {
        state.endpoints_failed = false;
        detail += " \u00b7 endpoints not checked";
    }
    return detail;
}

// A session that is up or on its way keeps the settings it started with until it is reconnected.
// (Every saved connection has a row, so the row alone says nothing about a session.)
bool session_open(const FlowParts& parts, const std::string& id) {
    const live::ConnSnapshot* row = parts.snapshot.connection(id);
    return row && (row->is_connected || row->state_tone == live::StateTone::Connecting);
}

// The trust prompt saves a permanent trust in the stored profile at once, also while this dialog
// is open above it, so the stored trust is newer than the dialog's copy of the profile.
void keep_stored_trust(const store::Store& store, store::Profile& profile) {
    const auto stored = std::ranges::find(store.profiles, profile.id, &store::Profile::id);
    if (stored == store.profiles.end()) return;
    profile.last_trusted_thumbprint = stored->last_trusted_thumbprint;
    profile.last_trusted_on = stored->last_trusted_on;
}

}  // namespace

bool finish_save(NewConn& state, const FlowParts& parts, SaveRequest request) {
    live::LiveLink& live = parts.live;
    store::Profile& profile = request.profile;
    if (!request.thumbprint_sha1) keep_stored_trust(live.store, profile);
    if (auto stored = store::upsert_profile(live.store, profile, request.ops); !stored) {
        if (!state.editing()) state.kept_as = profile.id;
        state.save_error = fmt::format("Could not save the connection: {}", stored.error());
        return false;
    }
    if (request.thumbprint_sha1 && live.engine)
        live.engine->send(opc_engine::engine::PersistTestTrust{*request.thumbprint_sha1});

    auto& notices = parts.notices;
    std::string detail = saved_detail(state, profile);
    std::string title;
    std::string_view icon = tessel_ui::icons::check_circle_2;
    if (request.connect) {
        title = "Connecting";
        // The shell shows one notice at a time, so a connect that failed is the notice, and it
        // says that the connection is saved all the same.
        if (auto connected = parts.connect(profile.id); !connected) {
            title = "Could not connect";
            detail = fmt::format("{} {} is saved.", connected.error(), profile.name);
            icon = tessel_ui::icons::x_circle;
        }
    } else {
        if (state.editing() && session_open(parts, profile.id))
            detail = fmt::format("{} \u00b7 reconnect to apply the changes", profile.name);
        title = "Connection saved";
    }
    parts.actions.push_back(action::RevealConnection{profile.id});
    notices.push_back(live::toast(std::move(title), std::move(detail), icon));
    return true;
}

}  // namespace opc_ui::connection_dialog
