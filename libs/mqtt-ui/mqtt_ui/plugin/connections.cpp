#include <mqtt_ui/plugin/connections.hpp>

#include <mqtt_ui/plugin/session_config.hpp>
#include <mqtt_ui/proto/connection_states.hpp>

#include <hvx_core/repaint_after.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::plugin {

// The one road to a session: every caller (menu, tab, command, simulator) comes through here, so the
// password guard holds for all of them.
hvx_core::Status Connections::connect(std::string_view id) {
    const auto& profiles = parts_.store.profiles;
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    if (p == profiles.end()) return hvx_core::fail(fmt::format("no connection {}", id));
    if (auto refused = password_guard(*p)) return hvx_core::fail(*refused);
    std::optional<hvx_core::Secret> password = parts_.secrets.cached(id);
    auto settings = validate_profile(*p, password);
    if (!settings) return hvx_core::fail(std::move(settings.error()));
    // Without the worker (before the first frame) a user name logs in without a password.
    if (std::holds_alternative<store::Username>(p->identity) && !password && parts_.secrets.read_password(p->id)) return hvx_core::ok();
    if (parts_.link.engine)
        parts_.link.engine->send(mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::StartSession{std::move(*settings)}});
    return hvx_core::ok();
}

hvx_core::Status Connections::ask(std::string_view id) {
    note_asked(id);
    return connect(id);
}

void Connections::note_asked(std::string_view id) {
    if (!asked(id)) asked_.emplace_back(id);
}

bool Connections::asked(std::string_view id) const { return std::find(asked_.begin(), asked_.end(), id) != asked_.end(); }

// Up on the simulator's connection is Serving: the session mirror knows sessions, the profile says
// whose broker it is.
halvex::LinkState Connections::state(std::string_view id) {
    using halvex::LinkState;
    if (!parts_.link.engine) return LinkState::NotConnected;
    const LinkState state = parts_.link.sessions.link_state(*parts_.link.engine->shared(), id);
    if (state == LinkState::Connected) {
        const auto& profiles = parts_.store.profiles;
        const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
        if (p != profiles.end() && p->sim) return LinkState::Serving;
    }
    return state;
}

bool Connections::is_connected(std::string_view id) const {
    const auto& profiles = parts_.store.profiles;
    if (!parts_.link.engine || std::none_of(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == id; }))
        return false;
    return parts_.link.engine->shared()->read([&](const mqtt_engine::shared::State& st) { return proto::is_live(st.find(id)); });
}

void Connections::repaint_while_connected(std::uint64_t now_ms, tessel_ui::Context& toolkit) {
    for (const store::Profile& p : parts_.store.profiles) {
        if (!proto::is_up(state(p.id))) continue;
        toolkit.request_repaint_after(hvx_core::repaint_delay(1.0 - double(now_ms % 1000) / 1000.0, 0.0));
        return;
    }
}

}  // namespace mqtt_ui::plugin
