// Connecting a saved profile or the bench simulator. A login that needs a secret asks the secret
// worker first; the frame sends the connect once the answer is there (frame/deferred_connects).
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/subscriptions/setup.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <algorithm>

namespace opc_ui {

namespace engine = opc_engine::engine;

namespace {

using ConnState = engine::shared::ConnState;

// The engine's connection record still lives: connecting, connected, reconnecting or waiting for a
// trust decision.
bool under_way(ConnState state) { return state != ConnState::Failed && state != ConnState::Closed; }

}  // namespace

std::optional<ConnState> OpcPlugin::engine_state(std::string_view id) const {
    const live::LiveEntry* entry = live_.entry(id);
    if (!live_.shared || !entry) return std::nullopt;
    return live_.shared->read([&](const engine::shared::State& s) -> std::optional<ConnState> {
        if (const auto* record = s.connection(entry->conn)) return record->state;
        return std::nullopt;
    });
}

hvx_core::Status OpcPlugin::connect(std::string_view id) {
    if (!live_.engine) return hvx_core::fail("The engine is not running.");
    if (std::any_of(live_.pending_connects.begin(), live_.pending_connects.end(),
                    [&](const live::PendingConnect& p) { return p.profile_id == id; }))
        return hvx_core::ok();
    const live::LiveEntry* entry = live_.entry(id);
    std::optional<opc_engine::ConnId> reused;
    if (entry) {
        const auto state = engine_state(id);
        if (state && under_way(*state)) return hvx_core::ok();
        if (state) reused = entry->conn;
    }

    std::optional<opc_engine::ConnectionProfile> ready;
    std::optional<hvx_core::Receiver<live::ConnectReply>> waiting;
    if (id == simulator::bench_connection_id) {
        if (!live_.bench_url) return hvx_core::fail("The bench simulator is not up.");
        ready = simulator::bench_connection(*live_.bench_url, live_.bench_security,
                                         bench_setup_ ? &bench_setup_->login : nullptr);
    } else {
        const auto& profiles = live_.store.profiles;
        const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& x) { return x.id == id; });
        if (p == profiles.end()) return hvx_core::fail("That connection is not saved.");
        switch (live::connect_route(*p)) {
        case live::ConnectRoute::Direct: {
            auto resolved = live::resolve_policy(*p, "", "");
            if (!resolved) return hvx_core::fail(resolved.error());
            ready = std::move(*resolved);
            break;
        }
        case live::ConnectRoute::ReadSecret: {
            auto [reply, answer] = hvx_core::oneshot<live::ConnectReply>();
            secrets::submit(live_.secrets, secrets::connect_job(std::move(reply), *p, wake_.callback));
            waiting.emplace(std::move(answer));
            break;
        }
        case live::ConnectRoute::AskCredentials:
            // The connection dialog that takes the password is not part of this build yet: the
            // reason is shown where it would have opened.
            return hvx_core::fail(plugin::credentials_message(p->name));
        }
    }

    const opc_engine::ConnId conn = reused ? *reused : live_.engine->next_conn_id();
    if (ready) live_.engine->send(engine::Connect{conn, std::move(*ready)});
    else live_.pending_connects.push_back(live::PendingConnect{std::move(*waiting), std::string(id), conn});
    // A restarted connection starts afresh in its place: whatever it held of the earlier session goes.
    live::LiveEntry fresh;
    fresh.id = std::string(id);
    fresh.conn = conn;
    if (id == simulator::bench_connection_id) fresh.guard = static_cast<std::uint8_t>(simulator::bench_guard(options_.env));
    if (id == simulator::bench_connection_id) fresh.definitions = subscriptions::bench_definitions();
    if (live::LiveEntry* old = live_.entry(id)) *old = std::move(fresh);
    else live_.live_entries.push_back(std::move(fresh));
    // So do its nodes' write facts and its methods' facts.
    operations_.forget_session_facts(id);
    ++live_.ui_revision;
    return hvx_core::ok();
}

// A late answer of the secret worker for a dropped connect is never used: its channel goes with it.
void OpcPlugin::disconnect(std::string_view id) {
    std::erase_if(live_.pending_connects, [&](const live::PendingConnect& p) { return p.profile_id == id; });
    const live::LiveEntry* entry = live_.entry(id);
    if (!entry || !live_.engine) return;
    live_.engine->send(engine::Disconnect{entry->conn});
}

}  // namespace opc_ui
