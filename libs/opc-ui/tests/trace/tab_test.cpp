// The trace tab's copy of a connection's traffic: fed from the engine's ring as far as the ring
// still holds it, a gap that loses a message's chunks, the log restarting, a reconnect under a new
// engine connection, an engine that no longer knows the connection, and a run without an engine.
// The engine's side is a shared state filled by hand (live_fixture.hpp).
#include "live_fixture.hpp"
#include "screen_text.hpp"
#include "ua_messages.hpp"

#include <opc_ui/trace/tab.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace trace_tabs = opc_ui::trace;
namespace shared = opc_engine::engine::shared;

// One captured ReadRequest chunk; `last` false makes it an intermediate chunk of its message.
shared::TraceEntry chunk(std::uint32_t request_id, bool last = true) {
    shared::TraceEntry e;
    e.bytes = ua_messages::msg(ua_messages::request("ReadRequest", request_id, {}), request_id);
    if (!last) e.bytes[3] = 'C';
    e.request_id = request_id;
    e.direction = ua::wire::Direction::Sent;
    return e;
}

struct TraceFixture : opc_ui_test::LiveFixture {
    trace_tabs::TraceStates states;

    TraceFixture() { start("plant", 1, shared::ConnState::Connected); }

    // The engine's ring after `total` rows in all, holding the newest of them as `held`.
    void ring(std::uint32_t conn, std::uint64_t total, std::vector<shared::TraceEntry> held) {
        record(conn, [&](shared::ConnRecord& r) {
            r.traffic.trace.assign(held.begin(), held.end());
            r.traffic.chunks_seen = total;
        });
    }
    const opc_ui::trace::TraceStore& follow(std::string_view id = "plant") {
        return trace_tabs::follow_trace(live, states, id).store;
    }
    // The request id and chunk count of every kept message, oldest first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kept(std::string_view id = "plant") const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const auto& m : states.find(id)->second.store.messages.messages()) out.emplace_back(m.request_id, m.chunks);
        return out;
    }
};

using Kept = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST(ServerPageTrace, AFirstLookTakesWhatTheRingStillHolds) {
    TraceFixture f;
    std::vector<shared::TraceEntry> held;
    for (std::uint32_t n = 4000; n < 5000; ++n) held.push_back(chunk(n));
    f.ring(1, 5000, held);
    const auto& store = f.follow();
    ASSERT_EQ(store.messages.messages().size(), 1000u);
    EXPECT_EQ(store.messages.messages().front().request_id, 4000u) << "rows 4000 to 4999";
    EXPECT_EQ(store.messages.messages().back().request_id, 4999u);
    EXPECT_EQ(store.consumed, 5000u);
    f.follow();
    EXPECT_EQ(store.messages.total(), 1000u) << "nothing taken twice";
}

TEST(ServerPageTrace, AGapKeepsWhatWasTakenAndDropsTheMessageItSplit) {
    TraceFixture f;
    // Request 2 has three chunks; its first arrives before the gap, its second is lost in it.
    f.ring(1, 2, {chunk(1), chunk(2, false)});
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{1, 1}}));
    f.ring(1, 6, {chunk(3), chunk(2)});  // rows 2 and 3 (request 2's second chunk) left the ring
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{1, 1}, {3, 1}, {2, 1}}))
        << "request 2's final chunk stands alone, not joined with the chunk from before the gap";
    EXPECT_EQ(f.states.at("plant").store.messages.pending(), 0u);
}

TEST(ServerPageTrace, ARestartedLogEmptiesTheCopyFirst) {
    TraceFixture f;
    f.ring(1, 3, {chunk(1), chunk(2), chunk(3, false)});
    f.follow();
    f.ring(1, 1, {chunk(3)});  // the engine connection started its log again
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{3, 1}})) << "neither the old messages nor the old unfinished chunk";
    EXPECT_EQ(f.states.at("plant").store.consumed, 1u);
}

TEST(ServerPageTrace, AReconnectFollowsTheNewEngineConnectionFromItsStart) {
    TraceFixture f;
    f.ring(1, 3, {chunk(1), chunk(2), chunk(3)});
    f.follow();
    // The reconnect made engine connection 2, whose log already holds more rows than the old one had.
    f.live.live_entries[0].conn = opc_engine::ConnId{2};
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{1, 1}, {2, 1}, {3, 1}})) << "until the engine knows the new connection, the copy stays";
    f.engine([](shared::State& s) {
        shared::ConnRecord record;
        record.conn = opc_engine::ConnId{2};
        record.state = shared::ConnState::Connected;
        for (std::uint32_t n = 10; n < 15; ++n) record.traffic.trace.push_back(chunk(n));
        record.traffic.chunks_seen = 5;
        s.connections.push_back(std::move(record));
    });
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}})) << "every row of the new log, none of the old";
}

TEST(ServerPageTrace, ACopyStaysWhenTheEngineNoLongerKnowsItsConnection) {
    TraceFixture f;
    f.ring(1, 2, {chunk(1), chunk(2)});
    f.follow();
    f.engine([](shared::State& s) { s.connections.clear(); });
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{1, 1}, {2, 1}}));
    f.live.live_entries.clear();
    f.follow();
    EXPECT_EQ(f.kept(), (Kept{{1, 1}, {2, 1}})) << "nor when the connection has no live entry";
    EXPECT_TRUE(f.follow("other").messages.messages().empty()) << "another connection starts empty";
}

TEST(ServerPageTrace, ARemovedConnectionsCopyGoesWithIt) {
    TraceFixture f;
    f.start("pump", 7, shared::ConnState::Connected);
    f.ring(1, 1, {chunk(1)});
    f.ring(7, 1, {chunk(70)});
    f.follow("plant");
    f.follow("pump");
    trace_tabs::forget_trace(f.states, "plant");
    EXPECT_FALSE(f.states.contains("plant"));
    EXPECT_EQ(f.kept("pump"), (Kept{{70, 1}})) << "the other connection's copy stays";
    trace_tabs::forget_trace(f.states, "never-seen");
    EXPECT_EQ(f.states.size(), 1u);
}

TEST(ServerPageTrace, WithoutAnEngineThereIsNoWireTraffic) {
    tessel_ui::testing::Harness h{{.display = {1000, 500}}};
    trace_tabs::TraceStates states;
    std::vector<opc_ui::action::UiAction> queue;
    h.frame([&](tessel_ui::Ui& ui) { trace_tabs::trace_tab(ui, {nullptr, &states}, queue, "wtp", std::nullopt); });
    std::string screen;
    for (const std::string& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {1000, 500}))) screen += opc_ui_test::squeezed(line);
    EXPECT_NE(screen.find("Nowiretraffic"), std::string::npos) << screen;
    EXPECT_NE(screen.find("RunwithoutOPC_UI_FIXTUREtoseethebenchsimulator'strace."), std::string::npos) << screen;
    EXPECT_TRUE(states.empty()) << "no copy is made";
}

}  // namespace
