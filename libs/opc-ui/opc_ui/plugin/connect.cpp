// Connecting a saved profile or the bench simulator. A login that needs a secret asks the secret
// worker first; the frame sends the connect once the answer is there (frame/deferred_connects).
#include <opc_ui/plugin/bench_connection.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui {

namespace engine = opc_engine::engine;

namespace {

using ConnState = engine::shared::ConnState;

// The engine's connection record still lives: connecting, connected, reconnecting or waiting for a
// trust decision.
bool under_way(ConnState state) { return state != ConnState::Failed && state != ConnState::Closed; }

}  // namespace

hvx_core::Status OpcPlugin::connect(std::string_view id) {
    if (!live_.engine) return hvx_core::fail("The engine is not running.");
    if (std::any_of(live_.pending_connects.begin(), live_.pending_connects.end(),
                    [&](const frame::PendingConnect& p) { return p.profile_id == id; }))
        return hvx_core::ok();
    const plugin::LiveConnection* entry = live_.find(id);
    std::optional<opc_engine::ConnId> reused;
    if (entry) {
        const auto state = live_.engine_state(id);
        if (state && under_way(*state)) return hvx_core::ok();
        if (state) reused = entry->conn;
    }

    std::optional<opc_engine::ConnectionProfile> ready;
    std::optional<hvx_core::Receiver<live::ConnectReply>> waiting;
    if (id == plugin::bench_connection_id) {
        if (!live_.bench.url) return hvx_core::fail("The bench simulator is not up.");
        ready = plugin::bench_connection(*live_.bench.url, live_.bench_security,
                                         live_.bench.setup ? &live_.bench.setup->login : nullptr);
    } else {
        const auto& profiles = saved_.store.profiles;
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
            secrets::submit(saved_.secrets, secrets::connect_job(std::move(reply), *p, wake_.callback));
            waiting.emplace(std::move(answer));
            break;
        }
        case live::ConnectRoute::AskCredentials:
            // The connection dialog that takes the password is not part of this build yet: the
            // reason is shown where it would have opened.
            return hvx_core::fail(fmt::format("Enter the password for {}. It did not come with the imported file: "
                                              "passwords stay on the computer that saved them.",
                                              p->name));
        }
    }

    const opc_engine::ConnId conn = reused ? *reused : live_.engine->next_conn_id();
    if (ready) live_.send(engine::Connect{conn, std::move(*ready)});
    else live_.pending_connects.push_back(frame::PendingConnect{std::move(*waiting), std::string(id), conn});
    // A restarted connection starts afresh in its place: whatever it held of the earlier session goes.
    plugin::LiveConnection fresh{std::string(id), conn};
    const auto at = std::find_if(live_.connections.begin(), live_.connections.end(),
                                 [&](const plugin::LiveConnection& c) { return c.id == id; });
    if (at != live_.connections.end()) *at = std::move(fresh);
    else live_.connections.push_back(std::move(fresh));
    ++live_.ui_revision;
    return hvx_core::ok();
}

}  // namespace opc_ui
