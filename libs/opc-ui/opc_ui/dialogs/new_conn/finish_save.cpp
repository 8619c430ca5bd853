#include <opc_ui/dialogs/new_conn/finish_save.hpp>

#include <opc_ui/plugin/opc_plugin.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::dialogs::new_conn {

namespace {

std::string saved_detail(NewConn& state, const Profile& profile) {
    std::string detail = fmt::format("{} \u00b7 {}", profile.name, profile.site);
    if (state.endpoints_failed) {
        state.endpoints_failed = false;
        detail += " \u00b7 endpoints not checked";
    }
    return detail;
}

// A session that is up or on its way keeps the settings it started with until it is reconnected.
// (Every saved connection has a row, so the row alone says nothing about a session.)
bool session_open(const OpcPlugin& plugin, const std::string& id) {
    const live::ConnSnapshot* row = plugin.snapshot().connection(id);
    return row && (row->is_connected || row->state_tone == live::StateTone::Connecting);
}

// The trust prompt saves a permanent trust in the stored profile at once, also while this dialog
// is open above it, so the stored trust is newer than the dialog's copy of the profile.
void keep_stored_trust(const store::Store& store, Profile& profile) {
    const auto stored = std::ranges::find(store.profiles, profile.id, &Profile::id);
    if (stored == store.profiles.end()) return;
    profile.last_trusted_thumbprint = stored->last_trusted_thumbprint;
    profile.last_trusted_on = stored->last_trusted_on;
}

}  // namespace

bool finish_save(NewConn& state, OpcPlugin& plugin, SaveRequest request) {
    live::LiveLink& live = plugin.live();
    Profile& profile = request.profile;
    if (!request.thumbprint_sha1) keep_stored_trust(live.store, profile);
    if (auto stored = store::upsert_profile(live.store, profile, request.ops); !stored) {
        if (!state.editing()) state.kept_as = profile.id;
        state.save_error = fmt::format("Could not save the connection: {}", stored.error());
        return false;
    }
    if (request.thumbprint_sha1 && live.engine)
        live.engine->send(opc_engine::engine::PersistTestTrust{*request.thumbprint_sha1});

    auto& notices = plugin.subscriptions().notices;
    std::string detail = saved_detail(state, profile);
    std::string title;
    std::string_view icon = tessel_ui::icons::check_circle_2;
    if (request.connect) {
        title = "Connecting";
        // The shell shows one notice at a time, so a connect that failed is the notice, and it
        // says that the connection is saved all the same.
        if (auto connected = plugin.connect(profile.id); !connected) {
            title = "Could not connect";
            detail = fmt::format("{} {} is saved.", connected.error(), profile.name);
            icon = tessel_ui::icons::x_circle;
        }
    } else {
        if (state.editing() && session_open(plugin, profile.id))
            detail = fmt::format("{} \u00b7 reconnect to apply the changes", profile.name);
        title = "Connection saved";
    }
    plugin.queue(action::RevealConnection{profile.id});
    notices.push_back({std::move(title), std::move(detail), std::string(icon)});
    return true;
}

}  // namespace opc_ui::dialogs::new_conn
