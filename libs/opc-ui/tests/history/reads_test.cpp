// The history step against an engine that takes no commands: the answers are those the test puts
// in its results store, and the clock is the frame time the test hands in. What goes out is seen
// through the request ids drawn (a release, then a query), what comes back through the form's
// result: pages, failures, a read given up after its time limit or when its session goes, and the
// continuation points given back when a page closes, a new query starts, paging stops or the
// page shows another node.
#include "ops_fixture.hpp"

#include <opc_ui/history/flow.hpp>
#include <opc_ui/operations/requests.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using opc_ui::history::Done;
using opc_ui::history::ExportHost;
using opc_ui::history::Failed;
using opc_ui::history::HistoryRequest;
using opc_ui::history::HistoryResult;
using opc_ui::history::HistoryStatus;
using opc_ui::history::HistoryStore;
using opc_ui::history::Waiting;
using opc_ui::history::session_gone;
namespace engine = opc_engine::engine;
using opc_engine::RequestId;
using opc_ui_test::shared::HistoryPage;

// Calls history_step frame by frame and checks what it does to the store, with answers and time
// supplied by the test. A test sets fields of the form, calls step, puts an answer in under the id
// found in in_flight, and calls step again to have it taken. Nothing happens between steps: a
// query, a page wish or an answer waits for the next one. Most tests begin from
// first_page_with_cursor, the state in which a continuation point can be used, released or lost.
// Counting the ids drawn before and after shows how many requests a step made.
const opc_core::NodeId storage_level{2, std::string("Storage.T301.Level")};
constexpr const char* level_text = "ns=2;s=Storage.T301.Level";

struct HistoryFixture : testing::Test {
    opc_ui_test::StoppedEngine e;
    HistoryStore store;
    // A start far from zero leaves room for code that subtracts a time limit from the clock. The
    // clock moves only when a test adds to it.
    std::chrono::steady_clock::time_point now{std::chrono::hours(2000)};
    std::vector<std::string> open{"plant"};
    // A step that opens a dialog here fails the test; the handle is returned just so that the step
    // can finish.
    ExportHost host{[](halvex::FileRequest) -> halvex::files::DialogHandle {
        ADD_FAILURE() << "no export was asked for";
        return halvex::files::failed_dialog("none");
    },
                    hvx_core::RepaintHandle{}, hvx_core::spawn_detached};

    opc_ui::history::HistoryForm& form() { return opc_ui::history::history_form(store.histories, "plant"); }
    // Returns the time at which the step wants to run again, or nothing when it has nothing to
    // wait for.
    std::optional<std::chrono::steady_clock::time_point> step() {
        return opc_ui::history::history_step(store, e.live, open, now, host);
    }
    // The form must have a result: call this only after a step has taken a query, as an empty
    // optional must not be dereferenced.
    HistoryResult& result() { return *form().result; }

    // Only leaves the wish in the form; the query is taken, and its request id drawn, by the next
    // step. The form's node matches the request's text, so the cursor is not given back for
    // showing another node.
    void ask(engine::HistoryDetails details = engine::RawDetails{{}, {}, 10, false}) {
        form().node = level_text;
        form().run = HistoryRequest{level_text, storage_level, std::move(details)};
    }
    static engine::HistoryCursor cursor(std::uint8_t mark) {
        return engine::HistoryCursor{storage_level, engine::RawDetails{}, opc_core::ByteString{mark}};
    }
    // One value at the Unix epoch, with a time because a value without one would add no point. It
    // is static so that the case table can build its outcome outside a test.
    static HistoryPage page(std::optional<engine::HistoryCursor> next, double value = 1.5) {
        HistoryPage p;
        opc_core::DataValue v;
        v.value = opc_core::Value{opc_core::Variant{value}};
        v.source_timestamp = opc_core::codec::text::unix_epoch_ticks;
        p.values.push_back(v);
        p.cursor = std::move(next);
        return p;
    }
    // A connected "plant" whose first page came back with a continuation point.
    void first_page_with_cursor() {
        // The session has to be there before the step, or the query fails at once instead of going
        // out.
        e.connect("plant");
        ask();
        step();
        e.answer(result().in_flight->request, page(cursor(1)));
        step();
        ASSERT_EQ(result().status, HistoryStatus{Done{}});
        ASSERT_TRUE(result().cursor);
    }
    // The counter rises by one for each id drawn, so the difference between two readings is the
    // number of requests made in between.
    std::uint64_t ids_drawn() const { return e.live.engine->counters()->request.load(); }
};

TEST_F(HistoryFixture, AQueryWithoutASessionFailsAtOnceAndSendsNothing) {
    ask();
    const std::uint64_t before = ids_drawn();
    EXPECT_FALSE(step()) << "nothing to wait for";
    EXPECT_EQ(result().status, HistoryStatus{Failed{"There is no live session for this server."}});
    EXPECT_FALSE(result().in_flight);
    EXPECT_EQ(ids_drawn(), before);
    EXPECT_FALSE(form().run) << "taken";
}

// The outcome is the engine's variant of answers, so one table can hold a page, an error and an
// answer of the wrong kind.
struct ReadAnswerCase {
    const char* name;
    opc_engine::engine::shared::Outcome outcome;
    HistoryStatus status;
    std::uint64_t pages;
};

// A failure with a status shows the code's name and hex value before the engine's text, and one
// without shows the text alone. Only a page raises the page count.
const ReadAnswerCase read_answer_cases[] = {
    {"a_page", HistoryFixture::page(std::nullopt), Done{}, 1},
    {"an_engine_error_with_a_status",
     opc_ui_test::shared::Failed{{"The server did not answer in time", 0x800A0000u}},
     Failed{"Bad_Timeout (0x800A0000): The server did not answer in time"}, 0},
    {"an_engine_error_alone", opc_ui_test::shared::Failed{{"Connection closed", std::nullopt}},
     Failed{"Connection closed"}, 0},
    {"another_kind_of_answer", opc_ui_test::shared::Written{}, Failed{"The engine answered something else."}, 0},
};

class HistoryAnswer : public HistoryFixture, public testing::WithParamInterface<ReadAnswerCase> {
};

TEST_P(HistoryAnswer, EndsTheWait) {
    const ReadAnswerCase& c = GetParam();
    e.connect("plant");
    ask();
    step();
    ASSERT_EQ(result().status, HistoryStatus{Waiting{}});
    // The id is copied, since in_flight is emptied once the answer has been taken.
    const RequestId sent = result().in_flight->request;
    now += 250ms;
    step();
    EXPECT_EQ(result().status, HistoryStatus{Waiting{}}) << "no answer yet, no limit reached";
    e.answer(sent, c.outcome);
    now += 100ms;
    step();
    EXPECT_EQ(result().status, c.status);
    EXPECT_FALSE(result().in_flight);
    // 250 ms + 100 ms: the time runs to the step that takes the answer, not to the moment the
    // answer was stored.
    EXPECT_EQ(result().elapsed_ms, 350u);
    EXPECT_EQ(result().pages, c.pages);
}

INSTANTIATE_TEST_SUITE_P(Answers, HistoryAnswer, testing::ValuesIn(read_answer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryFixture, NoAnswerWithinTheTimeLimitEndsTheReadAndGivesItsCursorBack) {
    first_page_with_cursor();
    form().next_page = true;
    const auto give_up = step();
    ASSERT_EQ(result().status, HistoryStatus{Waiting{}});
    const std::chrono::milliseconds limit = opc_ui::operations::write_answer_limit(e.live, "plant");
    ASSERT_TRUE(give_up);
    EXPECT_EQ(*give_up, now + limit) << "the frame is asked for when the read is to be given up";
    // Checks both sides of the limit: one millisecond short of it the read still waits, and
    // exactly at it the read is given up.
    now += limit - 1ms;
    step();
    EXPECT_EQ(result().status, HistoryStatus{Waiting{}});
    now += 1ms;
    step();
    const auto* failed = std::get_if<Failed>(&result().status);
    ASSERT_TRUE(failed) << "the page no longer says it is reading";
    EXPECT_TRUE(failed->text.starts_with("No answer came within ")) << failed->text;
    EXPECT_EQ(result().points.size(), 1u) << "the first page stays";
    EXPECT_FALSE(result().cursor);
    // Read after the step that gave up, so the release is expected in the frame after that one.
    // The cursor has left the result by then, and a user can no longer page with it.
    const std::uint64_t before = ids_drawn();
    step();
    EXPECT_EQ(ids_drawn(), before + 1) << "one release of the cursor the server may still hold";
    EXPECT_EQ(store.releases.size(), 1u);
}

TEST_F(HistoryFixture, TheSessionGoingEndsTheReadAndItsCursorWithIt) {
    first_page_with_cursor();
    form().next_page = true;
    step();
    e.disconnect("plant");
    const std::uint64_t before = ids_drawn();
    // No time comes back, because with the read ended there is no limit left to watch.
    EXPECT_FALSE(step());
    EXPECT_EQ(result().status, HistoryStatus{Failed{std::string(session_gone)}});
    EXPECT_FALSE(result().cursor);
    step();
    // The count was taken before both steps, so neither the one that noticed the loss nor the one
    // after it may draw an id for a release.
    EXPECT_EQ(ids_drawn(), before) << "nothing to give back to a session that is gone";
}

TEST_F(HistoryFixture, ANextPageWhileWaitingOrWithoutCursorIsIgnoredAndCleared) {
    e.connect("plant");
    ask();
    step();
    const RequestId first = result().in_flight->request;
    // The wish comes while the first request is still out. It must be cleared and not kept, or it
    // would fire by itself once the first page arrives.
    form().next_page = true;
    step();
    EXPECT_EQ(result().in_flight->request, first) << "still the first request";
    EXPECT_FALSE(form().next_page);
    e.answer(first, page(std::nullopt));
    step();
    const std::uint64_t before = ids_drawn();
    form().next_page = true;
    step();
    EXPECT_EQ(ids_drawn(), before) << "the server has no more";
    EXPECT_EQ(result().status, HistoryStatus{Done{}});
}

TEST_F(HistoryFixture, ANextPageAddsToThePointsAndTakesTheNewCursor) {
    first_page_with_cursor();
    form().next_page = true;
    step();
    const RequestId next = result().in_flight->request;
    // The cursor stays in the result while its page is on the way, so a read that times out still
    // has it to give back.
    EXPECT_EQ(result().cursor->continuation_point, opc_core::ByteString{1}) << "kept until the answer";
    e.answer(next, page(cursor(2), 2.5));
    step();
    EXPECT_EQ(result().pages, 2u);
    ASSERT_EQ(result().points.size(), 2u);
    EXPECT_EQ(result().points[1].value, 2.5);
    EXPECT_EQ(result().cursor->continuation_point, opc_core::ByteString{2});
    // Releasing the first cursor here would be a wasted request: the server answered with a new
    // one in its place.
    EXPECT_TRUE(store.releases.empty()) << "the used point was consumed by the server, not released";
}

TEST_F(HistoryFixture, ANewQueryGivesTheOldCursorBackBeforeItIsSent) {
    first_page_with_cursor();
    const std::uint64_t before = ids_drawn();
    // An aggregate query after a raw one, so the details checked at the end can only be those of
    // the new query.
    ask(engine::ProcessedDetails{{}, {}, 60'000, engine::Aggregate::Average});
    step();
    ASSERT_EQ(store.releases.size(), 1u);
    // Ids are handed out in order, so before + 1 for the release and before + 2 for the query
    // prove which was made first.
    EXPECT_EQ(store.releases[0].request, RequestId{before + 1}) << "the release first";
    EXPECT_EQ(result().in_flight->request, RequestId{before + 2}) << "then the query, in the same frame";
    EXPECT_TRUE(result().points.empty()) << "the old result is gone";
    EXPECT_TRUE(std::holds_alternative<engine::ProcessedDetails>(result().details));
}

// The view marks a point or gap by its index: a next page adds to the points the mark is on, a new
// read replaces them, so the same index would mark a point of another read.
TEST_F(HistoryFixture, ANextPageKeepsTheSelectedPointAndANewQueryLetsGoOfIt) {
    using Selection = opc_ui::history::HistorySelection;
    first_page_with_cursor();
    // The mark is set by hand, as a click in the view would leave it. Point 0 stays the same point
    // when the second page is added behind it.
    form().selection = Selection{Selection::Kind::Point, 0};
    form().next_page = true;
    step();
    e.answer(result().in_flight->request, page(std::nullopt, 2.5));
    step();
    ASSERT_EQ(result().points.size(), 2u);
    EXPECT_EQ(form().selection, (Selection{Selection::Kind::Point, 0})) << "a next page";

    form().selection = Selection{Selection::Kind::Gap, 0};
    ask();
    step();
    EXPECT_FALSE(form().selection) << "a new query, still in flight";
    form().selection = Selection{Selection::Kind::Point, 0};
    // With no session the new query never gets in flight, which tests the path where the step
    // fails it in the same frame.
    e.disconnect("plant");
    ask();
    step();
    EXPECT_FALSE(form().selection) << "a new query that failed at once";
}

TEST_F(HistoryFixture, ClosingAShownPageForgetsItAndGivesItsCursorBack) {
    first_page_with_cursor();
    // Asking for a form creates its entry. This one has no result and its connection was not in
    // the open list, so closing pages must not erase what is typed in it.
    opc_ui::history::history_form(store.histories, "never-shown").node = "i=2258";
    // The list names the connections whose page is open; with "plant" gone from it, the next step
    // treats that page as closed.
    open.clear();
    const std::uint64_t before = ids_drawn();
    step();
    EXPECT_FALSE(store.histories.contains("plant"));
    EXPECT_TRUE(store.histories.contains("never-shown")) << "a page never opened keeps its form";
    // One release for "plant" and nothing for the other form, which holds no cursor.
    EXPECT_EQ(ids_drawn(), before + 1);
    EXPECT_EQ(store.releases.size(), 1u);
}

// Each case changes one thing and leaves the other as it was, so the release can be put down to
// that change.
struct StopCase {
    const char* name;
    bool stop_paging;
    const char* shown_node;  // what the page shows now
};

// In the first case the node is the one that was read, so the flag alone acts. In the second the
// flag is off and only the text differs, Volume in place of Level.
const StopCase stop_cases[] = {
    {"the_user_stops_paging", true, level_text},
    {"the_page_shows_another_node", false, "ns=2;s=Storage.T301.Volume"},
};

class StopPaging : public HistoryFixture, public testing::WithParamInterface<StopCase> {
};

TEST_P(StopPaging, GivesTheCursorBackAtOnce) {
    const StopCase& c = GetParam();
    first_page_with_cursor();
    form().stop_paging = c.stop_paging;
    form().node = c.shown_node;
    const std::uint64_t before = ids_drawn();
    step();
    EXPECT_FALSE(result().cursor);
    EXPECT_EQ(ids_drawn(), before + 1);
    ASSERT_EQ(store.releases.size(), 1u);
    EXPECT_EQ(result().points.size(), 1u) << "the points stay on the page";
    // The cursor is gone, so a wish for the next page must draw no id, even though the points of
    // the first page are still shown.
    form().next_page = true;
    step();
    EXPECT_EQ(ids_drawn(), before + 1) << "no more pages to ask for";
    // The release's answer is let go of in the engine's store once it comes.
    e.answer(store.releases[0].request, opc_ui_test::shared::HistoryReleased{});
    // The release stays in the list until this step finds its answer.
    step();
    EXPECT_TRUE(store.releases.empty());
}

INSTANTIATE_TEST_SUITE_P(Paging, StopPaging, testing::ValuesIn(stop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryFixture, StoppingWhileANextPageIsInFlightWaitsForItsCursor) {
    first_page_with_cursor();
    form().next_page = true;
    step();
    form().stop_paging = true;
    step();
    // Unlike a wish for a next page, which is dropped while a read is out, a stop is kept until it
    // can be carried out. Releasing cursor 1 now would take it away from the request that is using
    // it.
    EXPECT_TRUE(form().stop_paging) << "the cursor is in use";
    EXPECT_TRUE(store.releases.empty());
    e.answer(result().in_flight->request, page(cursor(2)));
    // Two steps are allowed: the answer has to be taken, which puts cursor 2 in place of cursor 1,
    // before the stop can give that cursor back.
    step();
    step();
    EXPECT_FALSE(form().stop_paging);
    EXPECT_FALSE(result().cursor) << "the new cursor went back";
    EXPECT_EQ(store.releases.size(), 1u);
}

// Keeps the list of releases from growing when answers are lost: at 59 s the entry is still there,
// and at 60 s it is dropped. No answer is put in, so time alone removes it.
TEST_F(HistoryFixture, AReleaseNeverAnsweredIsForgottenAfterAMinute) {
    first_page_with_cursor();
    form().stop_paging = true;
    step();
    ASSERT_EQ(store.releases.size(), 1u);
    now += 59s;
    step();
    EXPECT_EQ(store.releases.size(), 1u);
    now += 1s;
    step();
    EXPECT_TRUE(store.releases.empty());
}

}  // namespace
