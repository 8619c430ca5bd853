#include <opc_ui/dialogs/new_conn/finish_save.hpp>

#include <opc_ui/plugin/opc_plugin.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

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

}  // namespace

bool finish_save(NewConn& state, OpcPlugin& plugin, SaveRequest request) {
    live::LiveLink& live = plugin.live();
    Profile& profile = request.profile;
    if (auto stored = store::upsert_profile(live.store, profile, request.ops); !stored) {
        state.save_error = fmt::format("Could not save the connection: {}", stored.error());
        return false;
    }
    if (request.thumbprint_sha1 && live.engine)
        live.engine->send(opc_engine::engine::PersistTestTrust{*request.thumbprint_sha1});

    auto& notices = plugin.subscriptions().notices;
    std::string detail = saved_detail(state, profile);
    std::string title;
    if (request.connect) {
        if (auto connected = plugin.connect(profile.id); !connected)
            notices.push_back({"Could not connect", connected.error(), std::string(tessel_ui::icons::x_circle)});
        title = "Connecting";
    } else {
        if (state.editing() && plugin.snapshot().connection(profile.id))
            detail = fmt::format("{} \u00b7 reconnect to apply the changes", profile.name);
        title = "Connection saved";
    }
    plugin.queue(action::RevealConnection{profile.id});
    notices.push_back({std::move(title), std::move(detail), std::string(tessel_ui::icons::check_circle_2)});
    return true;
}

}  // namespace opc_ui::dialogs::new_conn
