// The connection's part of the status bar: the status text, the publishing and identity segments
// on the left, the endpoint and round trip on the right and the guard's words, by the row's state,
// the active tab and the publishing choice, over small fixture snapshots.
#include <opc_ui/proto/connection_status.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace proto = opc_ui::proto;
namespace icons = tessel_ui::icons;
using halvex::StatusPlace;
using halvex::StatusSegment;
using halvex::Tone;
using live::StateTone;
using opc_engine::SubId;
using opc_ui::state::ViewKey;
using Segments = std::vector<StatusSegment>;

constexpr std::string_view endpoint_url = "opc.tcp://plc7.plant.example:4840";
// No fixture sets a guard, yet every result for a known connection ends with these words.
constexpr std::string_view guard_words = "writes and calls ask for the node name";

items::SubscriptionRow segments_subscription(std::uint32_t id, std::uint32_t revised_ms, bool events = false) {
    items::SubscriptionRow sub;
    sub.name = events ? "Alarms" : "Tanks";
    sub.sub_id = SubId{id};
    // Requested and revised intervals differ in the data subscriptions, so a segment built from
    // the wrong one would show 1000 ms instead of 250 ms.
    sub.requested_ms = 1000;
    sub.revised_ms = revised_ms;
    sub.is_events = events ? 1 : 0;
    return sub;
}

// Builds two connections from one row. The optional change is applied before the copy, so "south"
// takes it over too, except for its id and subscriptions, which are replaced afterwards.
live::Snapshot segments_with_row(StateTone state, const std::function<void(live::ConnSnapshot&)>& change = {}) {
    live::ConnSnapshot row;
    row.id = "north";
    row.name = "North Plant";
    row.endpoint_url = std::string(endpoint_url);
    row.policy = "Basic256Sha256";
    row.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    row.state_tone = state;
    // The same word is set for every state. A case that expects "Connecting" for a failed or
    // offline row therefore proves that the text is taken from the row and not derived from the
    // state.
    row.state_text = "Connecting";
    row.login = {live::LoginKind::UserName, "operator"};
    // 125 seconds are two minutes and five seconds, shown as "2 min": the age is cut to whole
    // units.
    row.connected_for_ms = 125'000;
    row.last_read_ms = 12;
    row.subscriptions = {segments_subscription(7, 250), segments_subscription(8, 500, true)};
    // The default argument is an empty std::function, and calling that would throw.
    if (change) change(row);
    live::ConnSnapshot south = row;
    south.id = "south";
    // Number 7 exists on both connections with different intervals, so a lookup by number alone,
    // without the connection, would be caught.
    south.subscriptions = {segments_subscription(7, 2000)};  // the same number on another server
    live::Snapshot s;
    s.connections = {row, south};
    return s;
}

// The parameters are ordered by how often the callers need them, while the braces below follow the
// member order of StatusSegment. A change to that struct has to be repeated here, or values land
// in the wrong member.
StatusSegment seg(std::string text, StatusPlace place, std::optional<float> min_width = std::nullopt,
                  halvex::Glyph icon = {}, Tone tone = Tone::None, std::optional<std::string> command = std::nullopt,
                  bool mono = false) {
    return {std::move(text), std::move(command), min_width, icon, mono, tone, place};
}

// Expected as min_width of the endpoint, identity and round trip segments. The status text, the
// publishing segment and the guard's words carry none.
constexpr float narrow = 960.0f;
const StatusSegment endpoint_seg = seg(std::string(endpoint_url), StatusPlace::Right, narrow, {}, Tone::None, std::nullopt, true);
const StatusSegment guard_seg = seg(std::string(guard_words), StatusPlace::LiveLabel);

// The running form only: lit, without an icon. The paused form is written out in its cases because
// tone and icon differ, but both carry the same "publishing" command.
StatusSegment publishing_segment(std::string text) {
    return seg(std::move(text), StatusPlace::Left, std::nullopt, {}, Tone::Lit, "publishing");
}
StatusSegment identity_segment(std::string text) { return seg(std::move(text), StatusPlace::Left, narrow, icons::user_2); }
StatusSegment round_trip_segment(std::string text) { return seg(std::move(text), StatusPlace::Right, narrow, icons::timer); }
StatusSegment summary_segment(std::string text) { return seg(std::move(text), StatusPlace::Text); }

// One line per segment for the failure message, with "-" for an absent command or width. Place and
// tone appear as their enum numbers, and the icon has no column.
std::string segments_text(const Segments& segments) {
    std::string out;
    for (const auto& s : segments)
        out += std::to_string(int(s.place)) + " " + s.text + " | " + s.command.value_or("-") + " | " +
               (s.min_width ? std::to_string(*s.min_width) : std::string("-")) + " | " + (s.mono ? "mono" : "-") +
               " | " + std::to_string(int(s.tone)) + "\n";
    return out;
}

halvex::TabKey segments_items_tab(std::string conn, std::uint32_t sub) { return proto::tab_key(ViewKey::Items{conn, SubId{sub}}); }

// Publishing is on and the tab is the row's own data subscription, the inputs that would show the
// most in a session. Three segments remain all the same, as the state decides first.
TEST(StatusSegments, WithoutASessionTheTroubleAndTheEndpoint) {
    struct Case {
        const char* what;
        StateTone state;
        std::string text;
    };
    // Untrusted, Rejected and LoginRefused have fixed words of their own. The other states repeat
    // the row's state text.
    const Case cases[] = {
        {"untrusted", StateTone::Untrusted, "certificate not trusted"},
        {"rejected", StateTone::Rejected, "rejected"},
        {"login refused", StateTone::LoginRefused, "login refused"},
        {"opening the session: the status word", StateTone::Connecting, "Connecting"},
        {"failed: the status word", StateTone::Failed, "Connecting"},
        {"offline: the status word", StateTone::NotConnected, "Connecting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's age, round trip and subscriptions are there, but without a session none is shown.
        const Segments got = proto::status_segments(segments_with_row(c.state), "north", segments_items_tab("north", 7), true);
        // Comparing whole vectors checks order and count too, so an extra segment fails as well as
        // a wrong one.
        EXPECT_EQ(got, (Segments{summary_segment(c.text), endpoint_seg, guard_seg})) << segments_text(got);
    }
}

// Only the publishing segment varies here; the other five must stay the same whatever the tab or
// the publishing choice.
TEST(StatusSegments, AnActiveSessionByTabAndPublishing) {
    struct Case {
        const char* what;
        halvex::TabKey tab;
        bool publishing;
        StatusSegment first;
    };
    // The interval is added only when the tab is an items page of this connection and its number
    // belongs to a data subscription in the row. Number 8 has a revised interval of 500 ms but
    // carries events, 9 is not in the row and "south" is another connection, so all three read
    // plain "Publishing". While paused no interval is shown, even on the subscription's own page.
    const Case cases[] = {
        {"the items page of a data subscription", segments_items_tab("north", 7), true, publishing_segment("Publishing · 250 ms")},
        {"the event subscription's page", segments_items_tab("north", 8), true, publishing_segment("Publishing")},
        {"a subscription the row does not hold", segments_items_tab("north", 9), true, publishing_segment("Publishing")},
        {"another connection's subscription page", segments_items_tab("south", 7), true, publishing_segment("Publishing")},
        {"a server page", proto::tab_key(ViewKey::Server{"north"}), true, publishing_segment("Publishing")},
        {"the shell's own tab", halvex::TabKey::make("settings"), true, publishing_segment("Publishing")},
        {"paused, on the subscription's page", segments_items_tab("north", 7), false,
         seg("Publishing paused", StatusPlace::Left, std::nullopt, icons::pause, Tone::Muted, "publishing")},
        {"paused elsewhere", halvex::TabKey::make("settings"), false,
         seg("Publishing paused", StatusPlace::Left, std::nullopt, icons::pause, Tone::Muted, "publishing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Segments got = proto::status_segments(segments_with_row(StateTone::Connected), "north", c.tab, c.publishing);
        EXPECT_EQ(got, (Segments{summary_segment("Basic256Sha256 · Sign & Encrypt"), c.first, identity_segment("User operator · 2 min"),
                                 endpoint_seg, round_trip_segment("12 ms"), guard_seg}))
            << segments_text(got);
    }
}

TEST(StatusSegments, IdentitySecurityAndRoundTripOfTheRow) {
    struct Case {
        const char* what;
        std::function<void(live::ConnSnapshot&)> change;
        Segments segments;
    };
    // Missing values shrink the result in two ways: without an age the identity loses its " · "
    // part, and without a last read the round trip segment is gone altogether. Two times
    // 86,400,000 ms is exactly two days, the largest unit tried here.
    const Case cases[] = {
        {"a certificate login without age or round trip, signed only",
         [](live::ConnSnapshot& r) {
             r.login = {live::LoginKind::Certificate, "client.der"};
             r.connected_for_ms.reset();
             r.last_read_ms.reset();
             r.mode = opc_ui::store::SecurityMode::Sign;
         },
         {summary_segment("Basic256Sha256 · Sign"), publishing_segment("Publishing"), identity_segment("X.509 client.der"), endpoint_seg, guard_seg}},
        {"anonymous and unsecured, a fresh session, a slow read",
         [](live::ConnSnapshot& r) {
             r.login = {};
             // One millisecond short of six seconds and still "5 s", so a rounding conversion
             // would fail here.
             r.connected_for_ms = 5'999;
             // Stays in milliseconds past a full second: "1500 ms", not 1.5 s.
             r.last_read_ms = 1500;
             // With mode and policy both None the text is "No security" rather than the usual
             // policy and mode pair.
             r.mode = opc_ui::store::SecurityMode::None;
             r.policy = "None";
         },
         {summary_segment("No security"), publishing_segment("Publishing"), identity_segment("Anonymous · 5 s"), endpoint_seg,
          round_trip_segment("1500 ms"), guard_seg}},
        {"a session of two days", [](live::ConnSnapshot& r) { r.connected_for_ms = 2 * 86'400'000ull; },
         {summary_segment("Basic256Sha256 · Sign & Encrypt"), publishing_segment("Publishing"), identity_segment("User operator · 2 days"),
          endpoint_seg, round_trip_segment("12 ms"), guard_seg}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server page keeps the interval out of the publishing segment, so differences between
        // the cases come from the row alone.
        const Segments got = proto::status_segments(segments_with_row(StateTone::Connected, c.change), "north",
                                                    proto::tab_key(ViewKey::Server{"north"}), true);
        EXPECT_EQ(got, c.segments) << segments_text(got);
    }
}

// Neither row is called "west". The result is entirely empty, without even the guard's words,
// although the tab names the same connection.
TEST(StatusSegments, NothingForAnUnknownConnection) {
    EXPECT_TRUE(proto::status_segments(segments_with_row(StateTone::Connected), "west", segments_items_tab("west", 7), true).empty());
}

}  // namespace
