// The contract's answers that only read the plug-in's state.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/proto/view_key.hpp>

#include <tessel_ui/icons.hpp>

namespace opc_ui {

namespace {

halvex::LinkState link_state(const live::ConnSnapshot& row) {
    using live::StateTone;
    switch (row.state_tone) {
    case StateTone::Connected: return row.is_bench ? halvex::LinkState::Serving : halvex::LinkState::Connected;
    case StateTone::Connecting: return halvex::LinkState::Connecting;
    case StateTone::Untrusted:
    case StateTone::Rejected:
    case StateTone::LoginRefused: return halvex::LinkState::Failed;
    case StateTone::Failed: return halvex::LinkState::FailedOther;
    case StateTone::NotConnected: return halvex::LinkState::NotConnected;
    }
    return halvex::LinkState::NotConnected;
}

struct NoticeLook {
    std::string_view icon;
    halvex::Tone tone;
};

NoticeLook notice_look(live::Severity severity) {
    switch (severity) {
    case live::Severity::Error: return {tessel_ui::icons::alert_circle, halvex::Tone::Bad};
    case live::Severity::Warning: return {tessel_ui::icons::alert_triangle, halvex::Tone::Warning};
    case live::Severity::Information: return {tessel_ui::icons::info, halvex::Tone::Muted};
    }
    return {tessel_ui::icons::info, halvex::Tone::Muted};
}

}  // namespace

std::vector<halvex::ConnectionSummary> OpcPlugin::connections() {
    const live::Snapshot& snap = snapshot_.snapshot;
    std::vector<halvex::ConnectionSummary> out;
    for (const live::ConnSnapshot& row : snap.connections) {
        halvex::ConnectionSummary s;
        s.id = row.id;
        s.name = row.name;
        s.initials = row.initials;
        for (const Profile& p : live_.store.profiles)
            if (p.id == row.id) {
                s.color = p.color;
                s.live_plant = p.safety.live_plant;
                s.read_only = p.safety.read_only;
            }
        s.site = row.site < snap.sites.size() ? snap.sites[row.site].name : std::string();
        s.kind = halvex::ProtocolKind::OpcUa;
        s.state = link_state(row);
        out.push_back(std::move(s));
    }
    return out;
}

// The snapshot's attention notices of that connection, most severe first.
std::vector<halvex::ConnectionNotice> OpcPlugin::connection_notices(std::string_view id) {
    std::vector<halvex::ConnectionNotice> out;
    for (const live::ConnNotice& notice : snapshot_.snapshot.notices) {
        if (notice.conn_id != id) continue;
        const NoticeLook look = notice_look(notice.severity);
        halvex::ConnectionNotice n;
        n.text = notice.detail.empty() ? notice.title : notice.title + ": " + notice.detail;
        n.icon = std::string(look.icon);
        n.level = look.tone;
        out.push_back(std::move(n));
    }
    return out;
}

std::optional<halvex::TabKey> OpcPlugin::default_item(std::string_view) { return std::nullopt; }

std::optional<halvex::TabTitle> OpcPlugin::tab_title(const halvex::TabKey&) { return std::nullopt; }

std::vector<halvex::ProblemRow> OpcPlugin::problem_rows() { return {}; }

// The active tab's connection: its state as the explorer labels it.
std::vector<halvex::StatusSegment> OpcPlugin::status_bar(const halvex::ConnectionSummary* active, const halvex::TabKey&) {
    if (!active) return {};
    const live::ConnSnapshot* row = snapshot_.snapshot.connection(active->id);
    if (!row) return {};
    halvex::StatusSegment state;
    state.text = row->state_text;
    state.tone = row->is_connected ? halvex::Tone::Lit : halvex::Tone::None;
    return {std::move(state)};
}

bool OpcPlugin::is_connected(std::string_view id) {
    const live::ConnSnapshot* row = snapshot_.snapshot.connection(id);
    return row && row->is_connected;
}

}  // namespace opc_ui
