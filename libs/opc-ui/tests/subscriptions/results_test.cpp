// What the frame makes of the engine's answers to the subscription operations: the answers to
// "read now" with their toasts and values, the outcome of a publishing-interval change, and the
// publishing pause. The engine's state is filled by hand.
#include "live_fixture.hpp"
#include "toast_fields.hpp"

#include <opc_ui/views/texts.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <gtest/gtest.h>

namespace {

using opc_engine::ConnId;
using opc_engine::ItemHandle;
using opc_engine::RequestId;
using opc_engine::SubId;
using halvex::request::ShowToast;
using opc_ui::live::toast;
using opc_ui_test::toast_fields;
using opc_ui::views::format_ms;
using opc_ui::views::interval_text;
using opc_ui::subscriptions::PendingIntervalChange;
using opc_ui::subscriptions::PendingRead;
using opc_ui::subscriptions::poll_interval_change;
using opc_ui::subscriptions::poll_read_now;
using opc_ui::subscriptions::publishing_pause_commands;
using opc_ui::subscriptions::PublishingPause;
using opc_ui::subscriptions::subscriptions_frame;
using opc_ui::subscriptions::SubsState;
using opc_core::codec::text::unix_ms_of_ticks;
namespace shared = opc_engine::engine::shared;

// Checks how answers in the engine's state become toasts, page values and publishing commands. The
// two poll functions get the state and one pending operation; they return true while it is open
// and false once it is answered or has lost its target. subscriptions_frame polls the pending
// reads, carries their results to the items page and marks the answers taken.
// publishing_pause_commands compares the wanted pause with what the engine reports and remembers
// what it has already asked for, so the order of its calls matters.
constexpr std::int64_t ticks_1970 = 116'444'736'000'000'000;  // 1970-01-01 as an OPC UA DateTime
// A fixed time, so that the durations told in toasts come out the same in each run. It lies well
// after the clock's zero, which leaves room for an earlier stamp.
const auto sent = shared::Clock::time_point(std::chrono::hours(1000));

// An empty status differs from 0: it stands for an answer that carried none. The times are in OPC
// UA ticks, the source's before the server's.
shared::ReadValue value(std::optional<std::uint32_t> status, std::optional<std::int64_t> source = std::nullopt,
                        std::optional<std::int64_t> server = std::nullopt) {
    shared::ReadValue v;
    v.value.value = opc_core::Value(opc_core::Variant(2.5));
    v.value.status = status;
    v.value.source_timestamp = source;
    v.value.server_timestamp = server;
    return v;
}

// A second answer to the same request replaces the first one in results.
void answer_request(shared::State& s, RequestId request, shared::Outcome outcome, shared::Clock::time_point at) {
    s.results.insert_or_assign(request, shared::ResultEntry{std::move(outcome), ConnId{1}, at, {}, false});
    s.results_order.push_back(request);
}

// Handles count up from 100, so the value at position i belongs to handle 100 + i.
PendingRead pending_read(std::size_t items) {
    PendingRead read{"p1", {}, sent, RequestId{40}, SubId{3}};
    for (std::size_t i = 0; i < items; ++i) read.handles.push_back(ItemHandle{static_cast<std::uint32_t>(100 + i)});
    return read;
}

TEST(SubsDurations, MillisecondsSecondsAndMinutes) {
    // The unit is chosen before rounding, so 59'999 ms is "60.0 s" and not "1 min". Whole numbers
    // have no decimal. The largest 32-bit value, divided by 60'000, is 71582.8 min.
    const std::vector<std::pair<std::uint32_t, std::string>> cases{
        {0, "0 ms"},         {999, "999 ms"},      {1000, "1 s"},      {1500, "1.5 s"},
        {59'999, "60.0 s"},  {60'000, "1 min"},    {90'000, "1.5 min"}, {120'000, "2 min"},
        {4'294'967'295u, "71582.8 min"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(format_ms(ms), text) << ms;
    // Intervals are rounded to whole milliseconds and held within 32 bits: 249.5 becomes 250, -3
    // becomes 0, and 1e12 ends at the same 71582.8 min as the largest value above.
    const std::vector<std::pair<double, std::string>> intervals{
        {249.5, "250 ms"}, {249.4, "249 ms"}, {-3, "0 ms"}, {1e12, "71582.8 min"}, {1000.4, "1 s"}};
    for (const auto& [ms, text] : intervals) EXPECT_EQ(interval_text(ms), text) << ms;
}

TEST(SubsReadNow, TellsTheValuesReadAndHowManyAreBad) {
    shared::State s;
    std::vector<shared::ReadValue> values(12, value(0));
    // The two top bits of a status tell how severe it is: 10 is Bad and 01 is Uncertain. So
    // positions 3 and 7 count and position 9 does not, which gives "2 of them Bad".
    values[3].value.status = 0x80340000u;  // Bad_NodeIdUnknown
    values[7].value.status = 0x80000000u;
    values[9].value.status = 0x40000000u;  // Uncertain: not Bad
    // 35.9 ms are told as 35 ms: the duration is cut down, not rounded.
    answer_request(s, RequestId{40}, shared::Values{values}, sent + std::chrono::microseconds(35'900));
    std::vector<opc_ui::items::ReadResult> results;
    std::vector<ShowToast> notices;
    // False means that the read is finished and its pending entry can go.
    EXPECT_FALSE(poll_read_now(s, results, notices, pending_read(12)));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Read 12 values in 35 ms");
    EXPECT_EQ(notices[0].body, "2 of them Bad; the grid shows their status");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].connection, "p1");
    EXPECT_EQ(results[0].subscription, SubId{3});
    ASSERT_EQ(results[0].rows.size(), 12u);
    EXPECT_EQ(results[0].rows[3].status, 0x80340000u);
    EXPECT_EQ(results[0].rows[11].handle, ItemHandle{111});
}

TEST(SubsReadNow, PairsValuesWithHandlesAndTakesTheTimesItHas) {
    shared::State s;
    const std::int64_t t1 = ticks_1970 + 12'345'678;  // 1234.5678 ms after 1970
    // A tick is 100 ns, so 10'000 ticks make a millisecond: these 50'000 are 5 ms, and the
    // 12'345'678 above are cut to 1234 ms.
    const std::int64_t t2 = ticks_1970 + 50'000;
    // The four values have, in order, both times but no status, only the server's time, no time,
    // and no handle to go with. Values and handles are paired by position, so the fourth one is
    // dropped.
    answer_request(s, RequestId{40},
           shared::Values{{value(std::nullopt, t1, t2), value(0, std::nullopt, t2), value(0), value(0)}},
           sent - std::chrono::milliseconds(5));  // stored before the send was noted
    std::vector<opc_ui::items::ReadResult> results;
    std::vector<ShowToast> notices;
    EXPECT_FALSE(poll_read_now(s, results, notices, pending_read(3)));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Read 3 values in 0 ms") << "three handles for four values; no time went back";
    EXPECT_EQ(notices[0].body, "One Read, MaxAge 0, TimestampsToReturn Both");
    const auto& rows = results.at(0).rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].source_time_ms, 1234);
    EXPECT_EQ(rows[0].server_time_ms, 5);
    EXPECT_EQ(rows[0].status, 0u) << "no status read: Good";
    EXPECT_EQ(rows[1].source_time_ms, 5) << "no source time: the server's";
    // With neither time in the answer both fields stay at 0.
    EXPECT_EQ(rows[2].source_time_ms, 0);
    EXPECT_EQ(rows[2].server_time_ms, 0);
    // One tick before 1970 is -0.0001 ms. Plain integer division would cut that to 0 and move it
    // past the epoch.
    EXPECT_EQ(unix_ms_of_ticks(ticks_1970 - 1), -1) << "rounded down";
}

TEST(SubsReadNow, AFailureIsToldAndAnUnansweredReadStays) {
    shared::State s;
    std::vector<opc_ui::items::ReadResult> results;
    std::vector<ShowToast> notices;
    // Nothing is stored under request 40 yet, so the read stays open and no toast is made.
    EXPECT_TRUE(poll_read_now(s, results, notices, pending_read(2)));
    answer_request(s, RequestId{40}, shared::Failed{{"the session is gone", std::nullopt}}, sent);
    EXPECT_FALSE(poll_read_now(s, results, notices, pending_read(2)));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(toast_fields(notices[0]), toast_fields(toast("Read now failed", "the session is gone", "\xee\x86\x93")));
    // Replaces the failure with an answer that holds no values. The poll ends without a toast of
    // its own, so the count of notices stays at 1.
    answer_request(s, RequestId{40}, shared::Written{}, sent);
    EXPECT_FALSE(poll_read_now(s, results, notices, pending_read(2))) << "another kind of answer ends it";
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(results.empty());
}

TEST(SubsFrame, AnAnsweredReadReachesItsItemsPageAndItsAnswerIsTaken) {
    opc_ui_test::LiveFixture f;
    SubsState subs;
    subs.pending_reads.push_back(pending_read(1));
    // Only request 40 gets an answer below, so the frame has to drop the first entry and keep this
    // one.
    subs.pending_reads.push_back(PendingRead{"p1", {ItemHandle{7}}, sent, RequestId{41}, SubId{4}});
    f.engine([&](shared::State& s) { answer_request(s, RequestId{40}, shared::Values{{value(0x80000000u)}}, sent); });
    opc_ui::items::ItemsViews items;
    std::vector<ShowToast> notices;
    // One call polls both reads and moves the result on into the page's read_over. read_results is
    // empty afterwards, so that the next frame does not apply the same values again.
    subscriptions_frame(f.live, subs, opc_ui::state::ViewsState{}, items, notices, 12.0);
    ASSERT_EQ(subs.pending_reads.size(), 1u) << "the unanswered one stays";
    EXPECT_EQ(subs.pending_reads[0].request, RequestId{41});
    EXPECT_TRUE(subs.read_results.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Read 1 values in 0 ms");
    // No view was made beforehand. The frame makes the one for this connection and subscription
    // itself, and at() would throw if it had not.
    const auto& page = items.views.at({"p1", SubId{3}});
    EXPECT_EQ(page.read_over.at(ItemHandle{100}).status, 0x80000000u);
    // The answer is still in the state after the frame; only its taken flag has changed.
    EXPECT_TRUE(f.live.shared->read([](const shared::State& s) { return s.results.at(RequestId{40}).taken; }))
        << "taken, so that it may make room";
}

// A change is settled when the engine asks for the requested interval and the server's revised
// value is there. Until both hold it stays open and nothing is told.
struct IntervalCase {
    double requested;
    // The interval the engine currently asks the server for, which may still be the one from
    // before the change.
    double engine_requests;
    // Empty as long as the server has not answered.
    std::optional<double> revised;
    std::optional<ShowToast> told;  // none: still open
};

shared::State with_subscription(double requested, std::optional<double> revised) {
    shared::State s;
    shared::ConnRecord record;
    record.conn = ConnId{1};
    shared::SubState sub;
    sub.sub = SubId{3};
    sub.publishing_ms = requested;
    sub.revised_publishing_ms = revised;
    record.subs.subscriptions.push_back(sub);
    s.connections.push_back(std::move(record));
    return s;
}

// The ids match those of with_subscription, since the poll finds the connection and the
// subscription by them. Request 9 is the one a refusal has to be stored under.
const PendingIntervalChange change_of(double ms) { return {"Subscription 3", ms, RequestId{9}, ConnId{1}, SubId{3}}; }

TEST(SubsIntervalChange, TakenRevisedOrStillOpen) {
    const std::string mark = "\xee\x80\xb8";
    // The toast tells a revision only if the two intervals read differently: 1000 and 1000.4 are
    // both "1 s", so the third case counts as taken as asked. In the fourth case the revised 1000
    // still belongs to the old interval; told now, it would look like a revision of the 500.
    const std::vector<IntervalCase> cases{
        {1000, 1000, 1000, toast("Publishing interval 1 s", "ModifySubscription", mark)},
        {250, 250, 500, toast("Publishing interval 500 ms", "requested 250 ms, the server revised it to 500 ms", mark)},
        {1000, 1000, 1000.4, toast("Publishing interval 1 s", "ModifySubscription", mark)},
        {500, 1000, 1000, std::nullopt},  // the engine still asks for the old interval
        {500, 500, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto s = with_subscription(c.engine_requests, c.revised);
        std::vector<ShowToast> notices;
        const bool open = poll_interval_change(s, notices, change_of(c.requested));
        EXPECT_EQ(open, !c.told) << c.requested;
        // An absent toast is compared as well, so an open case that tells something fails here.
        EXPECT_EQ(toast_fields(notices.empty() ? std::nullopt : std::optional(notices[0])), toast_fields(c.told)) << c.requested;
    }
}

TEST(SubsIntervalChange, OnlyItsOwnAnswerIsTheRefusal) {
    // The engine asks for 1000 ms and the change wants 250 ms, so the state alone leaves the
    // change open. Only an answer can end it.
    auto s = with_subscription(1000, 1000);
    std::vector<ShowToast> notices;
    s.errors.push_back({"Browse of ns=2;s=X failed", std::nullopt, ConnId{1}, {}, {}});
    EXPECT_TRUE(poll_interval_change(s, notices, change_of(250))) << "another request's error is no refusal";
    EXPECT_TRUE(notices.empty());

    // The error list full, as it stays once 200 errors came: the refusal is still found.
    s.errors.assign(shared::error_bound, shared::ErrorEntry{"unrelated", std::nullopt, ConnId{1}, {}, {}});
    answer_request(s, RequestId{9}, shared::Failed{{"BadInvalidArgument", 0x80AB0000u}}, sent);
    EXPECT_FALSE(poll_interval_change(s, notices, change_of(250)));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(toast_fields(notices[0]), toast_fields(toast("Subscription 3 keeps its interval",
                                                           "ModifySubscription was refused: BadInvalidArgument",
                                                           "\xee\x86\x93")));
}

TEST(SubsIntervalChange, AGoneConnectionOrSubscriptionEndsItSilently) {
    std::vector<ShowToast> notices;
    // An empty state has no connection 1; further down the connection is there but its
    // subscription is gone. In both cases nothing is left that a toast could tell about, yet the
    // pending change must not stay for good.
    EXPECT_FALSE(poll_interval_change(shared::State{}, notices, change_of(250)));
    auto s = with_subscription(1000, 1000);
    s.connections[0].subs.subscriptions.clear();
    EXPECT_FALSE(poll_interval_change(s, notices, change_of(250)));
    EXPECT_TRUE(notices.empty());
}

// Subscriptions 1 to 3 are active and 4 is still pending. publishing_enabled keeps its default,
// which the pause treats as publishing.
shared::State three_active() {
    shared::State s;
    shared::ConnRecord record;
    record.conn = ConnId{1};
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) {
        shared::SubState sub;
        sub.sub = SubId{id};
        sub.state = id == 4 ? shared::RecordState::Pending : shared::RecordState::Active;
        record.subs.subscriptions.push_back(sub);
    }
    s.connections.push_back(std::move(record));
    return s;
}

// Reduces the commands to pairs of id and flag, so that a whole list, its order included, is
// compared at once.
std::vector<std::pair<std::uint32_t, bool>> sent_of(const std::vector<opc_engine::engine::SetPublishing>& out) {
    std::vector<std::pair<std::uint32_t, bool>> pairs;
    for (const auto& c : out) pairs.emplace_back(c.sub.value, c.enabled);
    return pairs;
}

TEST(SubsPublishingPause, PausesEachActiveSubscriptionOnceAndResumesOnlyTheStoppedOnes) {
    using Sent = std::vector<std::pair<std::uint32_t, bool>>;
    auto s = three_active();
    PublishingPause pause;
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{}) << "publishing and never paused";
    pause.live = false;
    // Subscription 4 is left out because it is not active.
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), (Sent{{1, false}, {2, false}, {3, false}}));
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{}) << "the engine still reports them publishing";
    // 1 and 3 are now reported as stopped, while 2 still publishes.
    for (auto& sub : s.connections[0].subs.subscriptions) sub.publishing_enabled = sub.sub.value == 2;
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{}) << "2 was already asked";
    s.connections[0].subs.subscriptions[1].publishing_enabled = false;
    // In this call the pause sees 2 stopped and its request as done. Without it, the enabling
    // below would look like the old request still under way, and 2 would not be asked again.
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{});
    s.connections[0].subs.subscriptions[1].publishing_enabled = true;  // re-enabled by other means
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), (Sent{{2, false}}));

    // Resuming works on the change from paused to live, whereas pausing is checked against the
    // engine's report in each call. Those reported as stopped, 1 and 3, are started again; 4 is
    // not active.
    pause.live = true;
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), (Sent{{1, true}, {3, true}})) << "2 publishes already";
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{}) << "only in the frame of the change";

    // The change is noticed by comparing two calls, not when the flag is set, so a pause that no
    // call has seen sends nothing.
    pause.live = false;  // off and on again between two frames
    pause.live = true;
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{});
}

TEST(SubsPublishingPause, ASubscriptionMadeWhilePausedIsPausedOnceActive) {
    using Sent = std::vector<std::pair<std::uint32_t, bool>>;
    auto s = three_active();
    // Sets the flag for 4 too, so that it already counts as publishing when it becomes active.
    for (auto& sub : s.connections[0].subs.subscriptions) sub.publishing_enabled = true;
    PublishingPause pause;
    pause.live = false;
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), (Sent{{1, false}, {2, false}, {3, false}}))
        << "4 is not on the server yet";
    // Only the state of 4 changes. The next call asks for 4 alone, since 1 to 3 have been asked
    // already, and the call after it asks for nothing.
    s.connections[0].subs.subscriptions[3].state = shared::RecordState::Active;
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), (Sent{{4, false}}));
    EXPECT_EQ(sent_of(publishing_pause_commands(s, pause)), Sent{});
}

}  // namespace
