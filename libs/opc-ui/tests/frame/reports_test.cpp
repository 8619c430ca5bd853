// The two reports the frame collects before anything else: the bench simulator's start-up and the
// connects that waited for their secret, fed by hand through their channels.
#include "toast_fields.hpp"

#include <opc_ui/frame/connection_follow_up.hpp>
#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/simulator/bench_connection.hpp>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

namespace engine = opc_engine::engine;
namespace sim = opc_engine::sim;
using opc_ui::frame::SendCommand;
using opc_ui::simulator::take_bench_start;
using opc_ui::frame::take_deferred_connects;

// Stands in for the engine's command queue and keeps the commands in the order sent. The sink
// captures `this`, so the object must stay in place and outlive every sink it gave out.
struct ReportSent {
    std::vector<engine::Command> commands;
    SendCommand sink() {
        return [this](engine::Command c) { commands.push_back(std::move(c)); };
    }
};

// Holds the sending end of the start-up channel, so a test decides when the report arrives, or
// that it never does.
struct BenchFixture : ::testing::Test {
    opc_ui::live::LiveLink live;
    std::shared_ptr<const sim::SimSetup> setup;
    ReportSent sent;
    hvx_core::Sender<sim::BenchStatus> report;
    void SetUp() override {
        auto [tx, rx] = hvx_core::channel<sim::BenchStatus>();
        report = std::move(tx);
        // Without this flag the step ignores the channel, even with a report waiting in it; the
        // last bench test relies on that.
        live.bench_expected = true;
        live.bench_start.emplace(std::move(rx));
    }
    bool take() { return take_bench_start(live, setup, sent.sink()); }
};

// An empty channel whose sender still lives means "not yet": the receiver is kept for the next
// frame, and no revision is spent on redrawing.
TEST_F(BenchFixture, NothingHappensBeforeTheReport) {
    EXPECT_FALSE(take());
    EXPECT_TRUE(live.bench_start);
    EXPECT_TRUE(sent.commands.empty());
    EXPECT_FALSE(live.start_error);
    EXPECT_EQ(live.ui_revision, 0u);
}

TEST_F(BenchFixture, AFailedStartShowsItsTextAndAttachesNothing) {
    report.send(sim::BenchFailed{"cannot bind 127.0.0.1:4841"});
    EXPECT_TRUE(take());
    EXPECT_EQ(live.start_error, "The bench simulator did not start: cannot bind 127.0.0.1:4841");
    EXPECT_EQ(opc_ui::frame::snapshot_banner(live), live.start_error) << "the banner shows the failure";
    EXPECT_FALSE(live.bench_start);
    EXPECT_FALSE(live.bench_url);
    EXPECT_FALSE(live.bench_control);
    EXPECT_FALSE(live.attached_control);
    EXPECT_EQ(live.ui_revision, 1u);
    EXPECT_TRUE(sent.commands.empty());
    // The first take dropped the receiver together with the report, so later frames have nothing
    // left to poll.
    EXPECT_FALSE(take()) << "the channel is used once";
}

TEST_F(BenchFixture, AThreadThatEndedWithoutAReportIsAFailure) {
    // Assigning an empty sender destroys the old one and closes the channel. The step has to tell
    // this closed channel from one that is merely empty, or the start would seem to be pending
    // forever.
    report = {};
    EXPECT_TRUE(take());
    EXPECT_EQ(live.start_error, "The bench simulator did not start: the simulator's start-up task ended");
    EXPECT_TRUE(sent.commands.empty());
}

// The report's parts go separate ways: the URL and the control are kept in `live`, the setup goes
// to the caller's pointer, and the same control is handed to the engine in a single command.
TEST_F(BenchFixture, AStartedBenchIsAttachedToTheEngine) {
    auto control = std::make_shared<sim::SimControl>();
    auto started_with = std::make_shared<const sim::SimSetup>();
    report.send(sim::BenchUp{"opc.tcp://127.0.0.1:40001/halvex", control, started_with});
    EXPECT_TRUE(take());
    EXPECT_FALSE(live.start_error);
    EXPECT_EQ(live.bench_url, "opc.tcp://127.0.0.1:40001/halvex");
    EXPECT_EQ(live.bench_control, control);
    EXPECT_EQ(live.attached_control, control);
    EXPECT_EQ(setup, started_with);
    ASSERT_EQ(sent.commands.size(), 1u);
    // std::get below throws on another command type, so the type is asserted first.
    ASSERT_TRUE(std::holds_alternative<engine::AttachSimulator>(sent.commands[0]));
    EXPECT_EQ(std::get<engine::AttachSimulator>(sent.commands[0]).control, control);
}

TEST_F(BenchFixture, ARunThatDidNotStartTheBenchPollsNothing) {
    live.bench_expected = false;
    report.send(sim::BenchFailed{"x"});
    EXPECT_FALSE(take());
    EXPECT_FALSE(live.start_error);
}

// Plays the background workers of several waiting connects: each add() leaves a row and a queued
// receiver in `live` and hands the matching sender to the test.
struct ConnectFixture : ::testing::Test {
    opc_ui::live::LiveLink live;
    // An alias into `live`, so the tests see directly what a take removed from the queue.
    std::vector<opc_ui::live::PendingConnect>& pending = live.pending_connects;
    ReportSent sent;
    hvx_core::OneshotSender<opc_ui::live::ConnectReply> add(std::string id, std::uint32_t conn) {
        auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
        opc_ui::live::LiveEntry entry;
        // Copied here because the id is moved into the queue entry further down; swapping the two
        // would leave the row without its id.
        entry.id = id;
        entry.conn = opc_engine::ConnId{conn};
        live.live_entries.push_back(std::move(entry));
        pending.push_back(opc_ui::live::PendingConnect{std::move(rx), std::move(id), opc_engine::ConnId{conn}});
        // `tx` is a structured binding, which a return does not move by itself, so the move has to
        // be written out.
        return std::move(tx);
    }
    void take() { take_deferred_connects(live, sent.sink()); }
    std::vector<std::uint32_t> entry_conns() const {
        std::vector<std::uint32_t> out;
        for (const auto& e : live.live_entries) out.push_back(e.conn.value);
        return out;
    }
    static opc_engine::ConnectionProfile engine_profile(std::string name) {
        opc_engine::ConnectionProfile p;
        p.name = std::move(name);
        return p;
    }
};

// The queue is not strictly first in, first out: a ready answer passes an unanswered one.
// Connection 2 is sent first and connection 1 only on the later take, with both rows kept
// throughout.
TEST_F(ConnectFixture, TheSecondAnsweringFirstIsConnectedWhileTheFirstStaysQueued) {
    auto first = add("plant-a", 1);
    auto second = add("plant-b", 2);
    std::move(second).send(opc_ui::live::Ready{engine_profile("Plant B")});
    take();
    EXPECT_TRUE(live.notices.empty());
    EXPECT_EQ(entry_conns(), (std::vector<std::uint32_t>{1, 2}));
    ASSERT_EQ(sent.commands.size(), 1u);
    const auto& connect = std::get<engine::Connect>(sent.commands[0]);
    EXPECT_EQ(connect.conn.value, 2u);
    EXPECT_EQ(connect.profile.name, "Plant B");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].profile_id, "plant-a");

    std::move(first).send(opc_ui::live::Ready{engine_profile("Plant A")});
    take();
    ASSERT_EQ(sent.commands.size(), 2u);
    EXPECT_EQ(std::get<engine::Connect>(sent.commands[1]).conn.value, 1u);
    EXPECT_TRUE(pending.empty());
}

TEST_F(ConnectFixture, FailuresDropTheRowAndNameTheProfileOrItsIdOnceDeleted) {
    opc_ui::store::Profile kept;
    kept.id = "plant-a";
    kept.name = "Plant A";
    live.store.profiles.push_back(kept);
    // This sender has to stay in scope until the take. If it were discarded, its channel would
    // close and "other" would count as a fourth failure.
    auto kept_waiting = add("other", 2);
    add("plant-a", 3).send(opc_ui::live::Refused{"The saved secret could not be read: locked"});
    // No stored profile has this id, so the notice falls back to the id itself.
    add("gone", 4).send(opc_ui::live::Refused{"Halvex does not know the security policy x."});
    { auto ended = add("plant-a", 5); }  // the worker ended without answering
    take();
    EXPECT_TRUE(sent.commands.empty());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].profile_id, "other");
    EXPECT_EQ(entry_conns(), (std::vector<std::uint32_t>{2})) << "the rows of the failed connects go";
    // One take handles all three failures and raises the revision once for each.
    EXPECT_EQ(live.ui_revision, 3u);
    const std::string x_circle = "\xee\x82\x84";
    // The notices follow the order of the queue. The third connect brought no text of its own and
    // gets a general one.
    EXPECT_EQ(opc_ui_test::toast_fields(live.notices),
              (std::vector<opc_ui_test::ToastFields>{
                  {"Could not connect", "Plant A: The saved secret could not be read: locked", x_circle},
                  {"Could not connect", "gone: Halvex does not know the security policy x.", x_circle},
                  {"Could not connect", "Plant A: The background work failed", x_circle},
              }));
}

}  // namespace
