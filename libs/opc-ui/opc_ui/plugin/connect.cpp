// Connecting a saved profile or the bench simulator. A login that needs a secret asks the secret
// worker first; the frame sends the connect once the answer is there (frame/deferred_connects).
#include <opc_ui/plugin/connections.hpp>

#include <opc_ui/frame/connection_follow_up.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>

#include <algorithm>

namespace opc_ui::plugin {

namespace engine = opc_engine::engine;

namespace {

using ConnState = engine::shared::ConnState;

// The engine's connection record still lives: connecting, connected, reconnecting or waiting for a
// trust decision.
bool under_way(ConnState state) { return state != ConnState::Failed && state != ConnState::Closed; }

}  // namespace

std::optional<ConnState> Connections::engine_state(std::string_view id) const {
    const live::LiveEntry* entry = parts_.live.entry(id);
    if (!parts_.live.shared || !entry) return std::nullopt;
    return parts_.live.shared->read([&](const engine::shared::State& s) -> std::optional<ConnState> {
        if (const auto* record = s.connection(entry->conn)) return record->state;
        return std::nullopt;
    });
}

hvx_core::Status Connections::connect(std::string_view id) {
    if (!parts_.live.engine) return hvx_core::fail("The engine is not running.");
    if (std::any_of(parts_.live.pending_connects.begin(), parts_.live.pending_connects.end(),
                    [&](const live::PendingConnect& p) { return p.profile_id == id; }))
        return hvx_core::ok();
    const live::LiveEntry* entry = parts_.live.entry(id);
    std::optional<opc_engine::ConnId> reused;
    if (entry) {
        const auto state = engine_state(id);
        if (state && under_way(*state)) return hvx_core::ok();
        if (state) reused = entry->conn;
    }

    std::optional<opc_engine::ConnectionProfile> ready;
    std::optional<hvx_core::Receiver<live::ConnectReply>> waiting;
    if (id == simulator::bench_connection_id) {
        if (!parts_.live.bench_url) return hvx_core::fail("The bench simulator is not up.");
        ready = simulator::bench_connection(*parts_.live.bench_url, parts_.live.bench_security,
                                         parts_.bench_setup ? &parts_.bench_setup->login : nullptr);
    } else {
        const auto& profiles = parts_.live.store.profiles;
        const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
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
            secrets::submit(parts_.live.secrets, secrets::connect_job(std::move(reply), *p, parts_.wake.callback));
            waiting.emplace(std::move(answer));
            break;
        }
        case live::ConnectRoute::AskCredentials:
            // The connection dialog that takes the password is not part of this build yet: the
            // reason is shown where it would have opened.
            return hvx_core::fail(credentials_message(p->name));
        }
    }

    const opc_engine::ConnId conn = reused ? *reused : parts_.live.engine->next_conn_id();
    if (ready) parts_.live.engine->send(engine::Connect{conn, std::move(*ready)});
    else parts_.live.pending_connects.push_back(live::PendingConnect{std::move(*waiting), std::string(id), conn});
    // A restarted connection starts afresh in its place: whatever it held of the earlier session goes.
    live::LiveEntry fresh;
    fresh.id = std::string(id);
    fresh.conn = conn;
    if (id == simulator::bench_connection_id) fresh.guard = static_cast<std::uint8_t>(simulator::bench_guard(parts_.env));
    if (id == simulator::bench_connection_id) fresh.definitions = subscriptions::bench_definitions();
    if (live::LiveEntry* old = parts_.live.entry(id)) *old = std::move(fresh);
    else parts_.live.live_entries.push_back(std::move(fresh));
    // So do its nodes' write facts and its methods' facts.
    parts_.operations.forget_session_facts(id);
    ++parts_.live.ui_revision;
    return hvx_core::ok();
}

// A late answer of the secret worker for a dropped connect is never used: its channel goes with it.
void Connections::disconnect(std::string_view id) {
    std::erase_if(parts_.live.pending_connects, [&](const live::PendingConnect& p) { return p.profile_id == id; });
    const live::LiveEntry* entry = parts_.live.entry(id);
    if (!entry || !parts_.live.engine) return;
    parts_.live.engine->send(engine::Disconnect{entry->conn});
}

void Connections::take_engine_reports() {
    const frame::SendCommand send = frame::engine_sender(parts_.live);
    simulator::take_bench_start(parts_.live, parts_.bench_setup, send);
    if (!parts_.live.pending_connects.empty()) frame::take_deferred_connects(parts_.live, send);
}

bool Connections::lists(std::string_view connection) const {
    if (connection == simulator::bench_connection_id) return true;
    const auto& profiles = parts_.live.store.profiles;
    return std::any_of(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == connection; });
}

}  // namespace opc_ui::plugin
