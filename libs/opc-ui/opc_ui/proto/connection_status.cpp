#include <opc_ui/proto/connection_status.hpp>

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <hvx_core/byte_order.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::proto {

namespace {

namespace icons = tessel_ui::icons;
using halvex::ConnectionNotice;
using halvex::Tone;
using live::StateTone;

ConnectionNotice notice(std::string text, std::optional<std::string> label, halvex::Glyph icon, Tone level,
                        std::optional<std::string> command = std::nullopt) {
    return {std::move(text), std::move(label), std::move(command), std::string(icon), level};
}

ConnectionNotice review_notice(const live::ConnSnapshot& row) {
    return notice("Review certificate", "Review", icons::eye, Tone::Muted, "review:" + row.id);
}

ConnectionNotice no_security_notice() {
    return notice("No security: traffic is neither signed nor encrypted", std::nullopt, icons::unlock, Tone::Muted);
}

// The connection's attention items that ask for action; information alone is not a problem.
std::optional<ConnectionNotice> problems_notice(const live::Snapshot& snapshot, std::string_view id) {
    std::size_t count = 0;
    bool error = false;
    for (const live::ConnNotice& item : snapshot.notices) {
        if (item.conn_id != id || item.severity == live::Severity::Information) continue;
        ++count;
        error = error || item.severity == live::Severity::Error;
    }
    if (count == 0) return std::nullopt;
    return notice(fmt::format("{} problems", count), std::nullopt, icons::alert_triangle, error ? Tone::Bad : Tone::Warning);
}

std::optional<ConnectionNotice> guard_notice(const live::ConnSnapshot& row) {
    switch (row.guard) {
    case live::Guard::LivePlant:
        return notice("Live plant: writes and calls ask for the node name", std::nullopt, icons::lock, Tone::Muted);
    case live::Guard::ReadOnly:
        return notice("Read-only: writes and method calls are hidden", std::nullopt, icons::eye, Tone::Muted);
    case live::Guard::None: break;
    }
    if (row.mode == store::SecurityMode::None) return no_security_notice();
    return std::nullopt;
}

std::vector<ConnectionNotice> session_notices(const live::Snapshot& snapshot, const live::ConnSnapshot& row) {
    std::vector<ConnectionNotice> out;
    if (auto problems = problems_notice(snapshot, row.id)) out.push_back(std::move(*problems));
    if (auto guard = guard_notice(row)) out.push_back(std::move(*guard));
    out.push_back(notice(fmt::format("{} · {}", row.is_bench ? "Serving" : "Session active", security_text(row)),
                         std::nullopt, icons::minus, row.is_bench ? Tone::LitOther : Tone::Lit));
    return out;
}

std::vector<ConnectionNotice> offline_notices(const live::ConnSnapshot& row) {
    if (row.is_bench)
        return {notice("Start the simulator and connect to it", "Start", icons::play, Tone::Muted, "connect:" + row.id)};
    std::vector<ConnectionNotice> out;
    if (row.mode == store::SecurityMode::None) out.push_back(no_security_notice());
    out.push_back(notice("Not connected", "offline", icons::minus, Tone::Muted));
    return out;
}

}  // namespace

std::string security_text(const live::ConnSnapshot& row) {
    if (row.mode == store::SecurityMode::None) return "No security";
    return fmt::format("{} · {}", row.policy, connection_dialog::mode_display_name(row.mode));
}

std::vector<ConnectionNotice> connection_notices(const live::Snapshot& snapshot, std::string_view id) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    if (!row) return {};
    switch (row->state_tone) {
    case StateTone::Connected: return session_notices(snapshot, *row);
    case StateTone::Untrusted:
        return {notice("Server certificate not trusted yet", "untrusted", icons::shield_alert, Tone::Warning),
                review_notice(*row)};
    case StateTone::Rejected:
        return {notice("Bad_SecurityChecksFailed: the server most likely does not trust this client yet", "rejected",
                       icons::shield_close, Tone::Bad),
                review_notice(*row)};
    case StateTone::LoginRefused:
        return {notice("ActivateSession refused the user token", "login refused", icons::user_2, Tone::Bad)};
    case StateTone::Connecting: return {notice("Opening the session", "connecting", icons::loader_2, Tone::Warning)};
    case StateTone::Failed:
        return {notice(row->failure.value_or("The connection failed"), "failed", icons::unplug, Tone::Bad)};
    case StateTone::NotConnected: break;
    }
    return offline_notices(*row);
}

namespace {

// A crumb that names a thing (a connection, a node, a file) rather than a page.
halvex::Crumb thing(std::string label, halvex::Glyph icon) { return {std::move(label), icon, true, true}; }

state::ViewKey notice_view(const live::NoticeTarget& target) {
    if (target.sub) return state::ViewKey::Items{target.conn_id, *target.sub};
    return state::ViewKey::Server{target.conn_id};
}

halvex::ProblemLevel problem_level(live::Severity severity) {
    switch (severity) {
    case live::Severity::Error: return halvex::ProblemLevel::Error;
    case live::Severity::Warning: return halvex::ProblemLevel::Warning;
    case live::Severity::Information: return halvex::ProblemLevel::Info;
    }
    return halvex::ProblemLevel::Info;
}

}  // namespace

std::vector<halvex::Crumb> title_crumbs(const halvex::TabKey& tab, const live::Snapshot& snapshot) {
    const auto key = parse_tab_key(tab);
    if (!key) return {};
    std::vector<halvex::Crumb> out;
    const std::string* conn = key->connection();
    if (const live::ConnSnapshot* row = conn ? snapshot.connection(*conn) : nullptr)
        out.push_back(thing(views::endpoint_label(row->host, row->port), tessel_ui::icons::globe));
    if (const auto* node = key->as<state::ViewKey::Node>()) out.push_back(thing(node->node, tessel_ui::icons::tag));
    else if (key->as<state::ViewKey::Watch>()) out.push_back(thing(view_title(*key, snapshot.connections), tessel_ui::icons::file_json));
    else if (!key->as<state::ViewKey::Server>()) out.push_back({view_title(*key, snapshot.connections), view_icon(*key), false, false});
    return out;
}

std::vector<halvex::ProblemRow> problem_rows(const live::Snapshot& snapshot) {
    std::vector<halvex::ProblemRow> out;
    for (const live::ConnNotice& notice : snapshot.notices) {
        halvex::ProblemRow row;
        row.connection_id = notice.conn_id;
        row.subject = notice.subject;
        row.title = notice.title;
        row.detail = notice.detail;
        row.target = halvex::OpenTab{tab_key(notice_view(notice.target))};
        row.level = problem_level(notice.severity);
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<halvex::ProblemRow> watch_documents(const live::Snapshot& snapshot,
                                                const std::map<std::string, watch_list::Resolution>& summaries) {
    std::vector<halvex::ProblemRow> out;
    for (const live::WatchListRow& list : snapshot.watch_lists) {
        halvex::ProblemRow row;
        row.subject = "Watch list";
        row.title = list.title;
        if (const auto found = summaries.find(list.path); found != summaries.end()) {
            row.connection_id = found->second.connection;
            const live::ConnSnapshot* conn = snapshot.connection(row.connection_id);
            row.detail = conn ? conn->name : row.connection_id;
        }
        row.note = std::to_string(list.entries);
        row.target = halvex::OpenTab{tab_key(state::ViewKey::Watch{list.path})};
        row.level = halvex::ProblemLevel::Info;
        out.push_back(std::move(row));
    }
    return out;
}

bool looks_like_ua_message(std::span<const std::uint8_t> bytes) {
    constexpr std::array<std::string_view, 7> types{"HEL", "ACK", "ERR", "RHE", "OPN", "MSG", "CLO"};
    if (bytes.size() < 8) return false;
    const std::string_view type(reinterpret_cast<const char*>(bytes.data()), 3);
    if (std::find(types.begin(), types.end(), type) == types.end()) return false;
    if (bytes[3] != 'A' && bytes[3] != 'C' && bytes[3] != 'F') return false;
    const std::uint32_t size = hvx_core::le32(bytes, 4);
    return size >= 8 && size <= bytes.size();
}

namespace {

namespace icons = tessel_ui::icons;
using halvex::StatusPlace;
using halvex::StatusSegment;
using halvex::Tone;
using live::StateTone;

StatusSegment segment(std::string text, StatusPlace place, halvex::Glyph icon = {}) {
    StatusSegment s;
    s.text = std::move(text);
    s.place = place;
    s.icon = icon;
    s.min_width = narrow_status_width;
    return s;
}

StatusSegment endpoint_segment(const live::ConnSnapshot& row) {
    StatusSegment s = segment(row.endpoint_url, StatusPlace::Right);
    s.mono = true;
    return s;
}

std::string trouble_text(const live::ConnSnapshot& row) {
    switch (row.state_tone) {
    case StateTone::Untrusted: return "certificate not trusted";
    case StateTone::Rejected: return "rejected";
    case StateTone::LoginRefused: return "login refused";
    default: return row.state_text;
    }
}

// The revised interval of the data subscription whose items page is the active tab.
std::optional<std::uint32_t> shown_interval(const live::ConnSnapshot& row, const halvex::TabKey& tab) {
    const auto key = parse_tab_key(tab);
    const auto* items = key ? key->as<state::ViewKey::Items>() : nullptr;
    if (!items || items->connection != row.id) return std::nullopt;
    const items::SubscriptionRow* sub = live::subscription(row, items->subscription);
    if (!sub || sub->is_events != 0) return std::nullopt;
    return sub->revised_ms;
}

StatusSegment publishing_segment(const live::ConnSnapshot& row, const halvex::TabKey& tab, bool publishing) {
    StatusSegment s;
    s.place = StatusPlace::Left;
    s.command = "publishing";
    if (!publishing) {
        s.text = "Publishing paused";
        s.icon = icons::pause;
        s.tone = Tone::Muted;
        return s;
    }
    const auto interval = shown_interval(row, tab);
    s.text = interval ? "Publishing · " + views::format_ms(*interval) : std::string("Publishing");
    s.tone = Tone::Lit;
    return s;
}

std::string identity_text(const live::RowLogin& login) {
    switch (login.kind) {
    case live::LoginKind::UserName: return "User " + login.text;
    case live::LoginKind::Certificate: return "X.509 " + login.text;
    case live::LoginKind::Anonymous: break;
    }
    return "Anonymous";
}

StatusSegment identity_segment(const live::ConnSnapshot& row) {
    std::string text = identity_text(row.login);
    if (const auto age = row.connected_for_ms) {
        constexpr std::uint64_t most = std::numeric_limits<std::int64_t>::max();
        text += " · " + views::format_age(static_cast<std::int64_t>(std::min(*age, most)));
    }
    return segment(std::move(text), StatusPlace::Left, icons::user_2);
}

}  // namespace

std::vector<StatusSegment> status_segments(const live::Snapshot& snapshot, std::string_view id, const halvex::TabKey& tab,
                                           bool publishing) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    if (!row) return {};
    std::vector<StatusSegment> out;
    const bool active = row->state_tone == StateTone::Connected;
    StatusSegment summary;
    summary.text = active ? security_text(*row) : trouble_text(*row);
    summary.place = StatusPlace::Text;
    out.push_back(std::move(summary));
    if (active) {
        out.push_back(publishing_segment(*row, tab, publishing));
        out.push_back(identity_segment(*row));
    }
    out.push_back(endpoint_segment(*row));
    if (active && row->last_read_ms)
        out.push_back(segment(fmt::format("{} ms", *row->last_read_ms), StatusPlace::Right, icons::timer));
    // The shell shows these words only beside the live-plant guard, after "Live plant: ".
    StatusSegment guard;
    guard.text = "writes and calls ask for the node name";
    guard.place = StatusPlace::LiveLabel;
    out.push_back(std::move(guard));
    return out;
}

}  // namespace opc_ui::proto
