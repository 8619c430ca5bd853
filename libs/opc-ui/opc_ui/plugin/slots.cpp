// The contract's answers that only read the plug-in's state.
#include <opc_ui/plugin/bench_connection.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <hvx_core/initials.hpp>

namespace opc_ui {

namespace {

using ConnState = opc_engine::engine::shared::ConnState;

halvex::LinkState link_state(std::optional<ConnState> state, bool bench) {
    if (!state) return halvex::LinkState::NotConnected;
    switch (*state) {
    case ConnState::Connecting:
    case ConnState::Reconnecting: return halvex::LinkState::Connecting;
    case ConnState::Connected: return bench ? halvex::LinkState::Serving : halvex::LinkState::Connected;
    case ConnState::AwaitingTrust: return halvex::LinkState::Failed;
    case ConnState::Failed: return halvex::LinkState::FailedOther;
    case ConnState::Closed: return halvex::LinkState::NotConnected;
    }
    return halvex::LinkState::NotConnected;
}

}  // namespace

std::vector<halvex::ConnectionSummary> OpcPlugin::connections() {
    std::vector<halvex::ConnectionSummary> out;
    halvex::ConnectionSummary bench;
    bench.id = std::string(plugin::bench_connection_id);
    bench.name = std::string(plugin::bench_connection_name);
    bench.initials = hvx_core::initials::initials(bench.name);
    bench.site = "Bench";
    bench.kind = halvex::ProtocolKind::OpcUa;
    bench.state = link_state(live_.engine_state(bench.id), true);
    out.push_back(std::move(bench));
    for (const Profile& p : saved_.store.profiles) {
        halvex::ConnectionSummary s;
        s.id = p.id;
        s.name = p.name;
        s.initials = hvx_core::initials::initials(p.name);
        s.color = p.color;
        s.site = p.site;
        s.live_plant = p.safety.live_plant;
        s.read_only = p.safety.read_only;
        s.kind = halvex::ProtocolKind::OpcUa;
        s.state = link_state(live_.engine_state(p.id), false);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<halvex::ConnectionNotice> OpcPlugin::connection_notices(std::string_view) { return {}; }

std::optional<halvex::TabKey> OpcPlugin::default_item(std::string_view) { return std::nullopt; }

std::optional<halvex::TabTitle> OpcPlugin::tab_title(const halvex::TabKey&) { return std::nullopt; }

std::vector<halvex::ProblemRow> OpcPlugin::problem_rows() { return {}; }

std::vector<halvex::StatusSegment> OpcPlugin::status_bar(const halvex::ConnectionSummary*, const halvex::TabKey&) {
    return {};
}

bool OpcPlugin::is_connected(std::string_view id) {
    const auto state = live_.engine_state(id);
    return state && *state == ConnState::Connected;
}

}  // namespace opc_ui
