/*
 * Turns one connection row into the list of status bar segments. The row is looked up first; the
 * status text comes next and, while a session is active, the publishing and identity segments,
 * then the endpoint, the last read time and the guard's words. Small builders each make one
 * segment from the row, and only the publishing one also looks at the active tab. Nothing is kept
 * between calls.
 */
#include <opc_ui/proto/status_segments.hpp>

#include <opc_ui/age_text.hpp>
#include <opc_ui/proto/connection_notices.hpp>
#include <opc_ui/proto/view_key.hpp>
#include <opc_ui/subscriptions/durations.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace opc_ui::proto {

namespace {

namespace icons = tessel_ui::icons;
using halvex::StatusPlace;
using halvex::StatusSegment;
using halvex::Tone;
using live::StateTone;

// Segments made here give way in a narrow window. The status text, the publishing segment and the
// guard's words are built without this helper, so they keep the record's default minimum width.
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

// Called only for a row without an active session. Tones without words of their own fall back to
// the row's state text.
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
    const auto key = parse_view_key(tab);
    const auto* items = key ? key->as<ViewKey::Items>() : nullptr;
    // The connection must match as well as the number: two servers may both have a subscription 5,
    // and the active tab may belong to the other one.
    if (!items || items->connection != row.id) return std::nullopt;
    const live::SubscriptionRow* sub = live::subscription(row, items->subscription);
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
    s.text = interval ? "Publishing · " + subscriptions::format_ms(*interval) : std::string("Publishing");
    s.tone = Tone::Lit;
    return s;
}

std::string identity_text(const live::RowLogin& login) {
    switch (login.kind) {
    case live::LoginKind::UserName: return "User " + login.text;
    case live::LoginKind::Certificate: return "X.509 " + login.text;
    case live::LoginKind::Anonymous: break;
    }
    // Outside the switch, so that a kind without a case still gets a text.
    return "Anonymous";
}

StatusSegment identity_segment(const live::ConnSnapshot& row) {
    std::string text = identity_text(row.login);
    if (const auto age = row.connected_for_ms) {
        // The age is unsigned and is cast to a signed type below. Without this cap a count above
        // 2^63 - 1 would come out negative.
        constexpr std::uint64_t most = std::numeric_limits<std::int64_t>::max();
        text += " · " + format_age(static_cast<std::int64_t>(std::min(*age, most)));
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
    // Needs the active session too, so that a time still held by the row is not shown after the
    // session ends. A last read of 12 gives "12 ms".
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
