// The attention notices raised from finished connection rows, most severe first.
#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/live/text.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

using opc_ui::live::ConnNotice;
using opc_ui::live::ConnSnapshot;
using opc_ui::items::ItemRow;
using opc_ui::live::NoticeTarget;
using opc_ui::live::ServerFacts;
using opc_ui::live::Severity;
using opc_ui::items::SnapshotItem;
using opc_ui::live::StateTone;
using opc_ui::items::SubscriptionRow;
using opc_ui::live::row_notices;

// The top two bits of an OPC UA status code give its severity: 00 is good, 01 uncertain and 10
// bad. So 0x40900000 is uncertain and 0x808C0000 is bad.
constexpr std::uint32_t notices_good = 0;
constexpr std::uint32_t notices_uncertain = 0x40900000;  // Uncertain_LastUsableValue
constexpr std::uint32_t notices_bad = 0x808C0000;        // Bad_SensorFailure

// Makes a row that raises no notice of its own while its tone is Connected, so each test adds only
// the trouble it wants to see. Host and port give the subject "plc7:4841" that the state notices
// are compared with.
ConnSnapshot notices_row(std::string id, StateTone tone, std::string state_text = "Connected") {
    ConnSnapshot r;
    r.id = std::move(id);
    r.host = "plc7";
    r.port = 4841;
    r.state_tone = tone;
    r.state_text = std::move(state_text);
    // The row gets an empty facts object, not a null pointer, just as the rows of a refresh have
    // one even before any connection.
    r.server_facts = std::make_shared<const ServerFacts>();
    return r;
}

// Both times default to 0. A server time of 0 counts as not reported, so an item made from a name
// and a status alone raises no clock notice.
ItemRow notices_item(std::string name, std::uint32_t status, std::int64_t time_ms = 0, std::int64_t server_ms = 0) {
    ItemRow i;
    i.name = std::move(name);
    i.status = status;
    i.time_ms = time_ms;
    i.server_time_ms = server_ms;
    return i;
}

std::shared_ptr<const ServerFacts> adjusted(std::vector<std::string> settings) {
    ServerFacts facts;
    facts.adjusted_settings = std::move(settings);
    return std::make_shared<const ServerFacts>(std::move(facts));
}

// The equal default intervals raise no notice about a revised interval. The id is fixed at 3, so a
// test that needs to tell two subscriptions apart must overwrite it.
SubscriptionRow notices_subscription(std::vector<ItemRow> items, std::uint32_t requested = 500, std::uint32_t revised = 500) {
    SubscriptionRow s;
    s.name = "Intake overview";
    // Each ItemRow moves into its own shared, constant object. What changes with time, such as
    // stale and age_ms, sits on the SnapshotItem around it and can be set later without touching
    // the shared row.
    for (ItemRow& i : items) s.items.push_back({std::make_shared<const ItemRow>(std::move(i))});
    s.requested_ms = requested;
    s.revised_ms = revised;
    s.sub_id = opc_engine::SubId{3};
    return s;
}

// An empty notice means that the tone must raise nothing. The failure text is copied to the row
// before the call.
struct StateCase {
    StateTone tone;
    std::optional<std::string> failure;
    std::optional<ConnNotice> notice;
};

TEST(RowNotices, OneNoticePerTroubledState) {
    // A target without a subscription id points at the connection as a whole, which is what the
    // state notices do.
    const NoticeTarget server{"p1", std::nullopt};
    // Rejected and Failed use the row's failure text as detail, while LoginRefused and Connecting,
    // given no failure here, show fixed sentences. Untrusted also has a fixed title, where the
    // others take theirs from the row's state text.
    const StateCase cases[] = {
        {StateTone::Untrusted, std::nullopt,
         ConnNotice{"Certificate waits for review", "plc7:4841",
                    "Nothing was sent after GetEndpoints; trust or reject the server's certificate", "p1", server,
                    Severity::Warning}},
        {StateTone::Rejected, "You rejected it.", ConnNotice{"State", "plc7:4841", "You rejected it.", "p1", server, Severity::Error}},
        {StateTone::LoginRefused, std::nullopt,
         ConnNotice{"State", "plc7:4841", "The engine will not retry until the connection is started again", "p1",
                    server, Severity::Error}},
        {StateTone::Failed, "Down.", ConnNotice{"State", "plc7:4841", "Down.", "p1", server, Severity::Error}},
        {StateTone::Connecting, std::nullopt,
         ConnNotice{"State", "plc7:4841", "The session is not active yet", "p1", server, Severity::Information}},
        {StateTone::Connected, std::nullopt, std::nullopt},
        {StateTone::NotConnected, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // "State" is no real label. Finding it in the title shows that the title is copied from
        // state_text and not worked out again from the tone.
        ConnSnapshot r = notices_row("p1", c.tone, "State");
        r.failure = c.failure;
        const auto got = row_notices({r});
        if (!c.notice) {
            EXPECT_TRUE(got.empty()) << int(c.tone);
            continue;
        }
        // The size is asserted because got[0] on an empty result would be undefined.
        ASSERT_EQ(got.size(), 1u) << int(c.tone);
        EXPECT_EQ(got[0], *c.notice) << int(c.tone);
    }
}

TEST(RowNotices, AnIpv6AddressGoesInBracketsBeforeItsPort) {
    ConnSnapshot r = notices_row("p1", StateTone::Connecting, "Opening the session");
    // The row is filled through the URL parser, so this covers parsing and notice text together.
    // Without brackets the subject would read "fe80::1:4850", where the port looks like one more
    // group of the address.
    const auto endpoint = opc_ui::live::host_and_port("opc.tcp://[fe80::1]:4850");
    r.host = endpoint.host;
    r.port = endpoint.port;
    EXPECT_EQ(row_notices({r}).at(0).subject, "[fe80::1]:4850");
}

TEST(RowNotices, AdjustedSettingsAndRevisedIntervals) {
    ConnSnapshot r = notices_row("p1", StateTone::Connected);
    r.server_facts = adjusted({"one", "two"});
    // The interval notice comes from 100 and 250 being different. The item list is empty so that
    // no item can add to the count of three.
    r.subscriptions = {notices_subscription({}, 100, 250)};
    const auto got = row_notices({r});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].title, "Connection setting adjusted");
    EXPECT_EQ(got[0].detail, "one");
    EXPECT_EQ(got[1].detail, "two");
    // This target names the subscription as well as the connection, and the subject is the
    // subscription's name instead of host and port.
    EXPECT_EQ(got[2], (ConnNotice{"Publishing interval revised", "Intake overview",
                                  "Requested 100 ms, the server granted 250 ms", "p1",
                                  NoticeTarget{"p1", opc_engine::SubId{3}}, Severity::Information}));

    // The count stays at three by exchange: the interval notice goes away and the state notice for
    // Connecting takes its place. The settings are reported whether or not the row is connected.
    r.state_tone = StateTone::Connecting;  // the subscriptions of a row that is not connected say nothing
    EXPECT_EQ(row_notices({r}).size(), 3u) << "its state and its two settings";
}

// Uncertain items are limited to the first one, bad items are not. The four notices are one for
// the failed row, one for Turbidity and one each for Flow and Speed; Level is left out. Turbidity
// stays ahead of Flow and Speed, so a bad item is not ranked above an uncertain one.
TEST(RowNotices, FirstUncertainAndEveryBadItem) {
    ConnSnapshot r = notices_row("p1", StateTone::Connected);
    ItemRow owned = notices_item("Turbidity", notices_uncertain);
    // An owner is put before the item name in the subject, giving "F201 · Turbidity". Flow has
    // none and appears under its bare name.
    owned.owner = "F201";
    r.subscriptions = {notices_subscription({owned, notices_item("Level", notices_uncertain), notices_item("Flow", notices_bad), notices_item("Speed", notices_bad)})};
    ConnSnapshot failed = notices_row("p2", StateTone::Failed, "Unreachable");
    const auto got = row_notices({r, failed});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].conn_id, "p2") << "errors first, whatever row they come from";
    EXPECT_EQ(got[1].title, "Uncertain_LastUsableValue");
    EXPECT_EQ(got[1].subject, "F201 · Turbidity");
    EXPECT_EQ(got[2].title, "Bad_SensorFailure");
    EXPECT_EQ(got[2].subject, "Flow");
    EXPECT_FALSE(got[2].detail.empty()) << "the status description";
    EXPECT_EQ(got[3].subject, "Speed");
    EXPECT_EQ(got[3].target, (NoticeTarget{"p1", opc_engine::SubId{3}}));
}

TEST(RowNotices, StaleUncertainItemSaysHowLong) {
    ConnSnapshot r = notices_row("p1", StateTone::Connected);
    r.subscriptions = {notices_subscription({notices_item("Level", notices_uncertain)})};
    // This must be a reference into the row. A copy would take the two assignments below and leave
    // the row as it was.
    SnapshotItem& stale = r.subscriptions[0].items[0];
    stale.stale = true;
    // 90'000 ms is one and a half minutes and is shown as "1 min", so the age is cut down to whole
    // minutes, not rounded up.
    stale.age_ms = 90'000;
    EXPECT_EQ(row_notices({r}).at(0).detail, "No update for 1 min");
}

struct ClockCase {
    const char* name;
    std::uint32_t status;
    std::int64_t source_ms;
    std::int64_t server_ms;
    const char* title;  // none: no notice
};

TEST(RowNotices, SourceClockApartFromTheServer) {
    const std::int64_t t = 1'766'000'000'000;
    // The gap is rounded to the nearest second: 2600 ms reads as 3 s and 4400 ms as 4 s. A notice
    // needs more than two seconds, so exactly 2000 ms raises none. Without a server time there is
    // nothing to compare with, and an item whose status is not good is reported for its status
    // instead.
    const ClockCase cases[] = {
        {"behind", notices_good, t - 2600, t, "Source clock 3 s behind the server"},
        {"ahead", notices_good, t + 4400, t, "Source clock 4 s ahead of the server"},
        {"exactly_two_seconds", notices_good, t - 2000, t, nullptr},
        {"no_server_time", notices_good, t - 9000, 0, nullptr},
        {"not_good", 0x40000000, t - 9000, t, "Uncertain"},
    };
    for (const auto& c : cases) {
        ConnSnapshot r = notices_row("p1", StateTone::Connected);
        // Speed is 9 s behind in every case. When Level raises a clock notice, Speed must stay
        // silent; when Level raises none, Speed must be found, which shows that the search goes on
        // past the first item.
        r.subscriptions = {notices_subscription({notices_item("Level", c.status, c.source_ms, c.server_ms),
                                         notices_item("Speed", notices_good, t - 9000, t)})};
        const auto got = row_notices({r});
        if (!c.title) {
            ASSERT_EQ(got.size(), 1u) << c.name << ": only the second item";
            EXPECT_EQ(got[0].subject, "Speed") << c.name;
            continue;
        }
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_EQ(got[0].title, c.title) << c.name;
        EXPECT_EQ(got[0].subject, "Level") << c.name;
        // The exact count is checked only for good items. In the not_good case Level's notice is
        // about its status, so Speed's clock may still add one.
        if (c.status == notices_good) {
            EXPECT_EQ(got.size(), 1u) << c.name << ": one clock notice per subscription";
            EXPECT_EQ(got[0].detail, "SourceTimestamp and ServerTimestamp differ");
        }
    }
}

// The bench's pump items sit in two of its subscriptions; their one source clock is one problem.
TEST(RowNotices, OneSourceClockNoticePerConnection) {
    const std::int64_t t = 1'766'000'000'000;
    ConnSnapshot r = notices_row("p1", StateTone::Connected);
    // Both subscriptions show the same gap of 74'000 ms, so only the limit per connection can keep
    // p1 to a single notice.
    SubscriptionRow fast = notices_subscription({notices_item("MotorCurrent", notices_good, t - 74'000, t)});
    fast.name = "Fast trend";
    // The helper gives every subscription the id 3. A different id here lets the target below
    // prove which of the two was reported.
    fast.sub_id = opc_engine::SubId{4};
    r.subscriptions = {notices_subscription({notices_item("Speed", notices_good, t - 74'000, t)}), fast};
    ConnSnapshot other = notices_row("p2", StateTone::Connected);
    // The same subscription is silent in p1, where Speed came first, but is reported here, because
    // the limit starts afresh with each row.
    other.subscriptions = {fast};
    const auto got = row_notices({r, other});
    ASSERT_EQ(got.size(), 2u) << "one for each connection";
    EXPECT_EQ(got[0], (ConnNotice{"Source clock 74 s behind the server", "Speed",
                                  "SourceTimestamp and ServerTimestamp differ", "p1",
                                  NoticeTarget{"p1", opc_engine::SubId{3}}, Severity::Information}))
        << "the first subscription that shows it";
    EXPECT_EQ(got[1].conn_id, "p2");
    EXPECT_EQ(got[1].subject, "MotorCurrent");
}

// Sorting by severity has to be stable. Common std::sort implementations handle short ranges with
// an insertion sort that happens to keep equal elements in order, so a handful of notices might
// not reveal an unstable sort; 35 are more likely to.
TEST(RowNotices, ManyNoticesKeepTheirOrderWithinASeverity) {
    ConnSnapshot r = notices_row("p1", StateTone::Connected);
    std::vector<ItemRow> items;
    for (int i = 0; i < 30; ++i) items.push_back(notices_item("bad-" + std::to_string(i), notices_bad));
    std::vector<std::string> settings;
    for (int i = 0; i < 5; ++i) settings.push_back("s" + std::to_string(i));
    r.server_facts = adjusted(settings);
    r.subscriptions = {notices_subscription(items)};
    const auto got = row_notices({r});
    ASSERT_EQ(got.size(), 35u);
    // The bad items come out ahead of the adjusted settings, and each group keeps the order in
    // which it was put into the row.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(got[i].subject, "bad-" + std::to_string(i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[30 + i].detail, "s" + std::to_string(i));
}

}  // namespace
