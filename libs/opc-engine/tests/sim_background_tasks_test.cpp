// The loop of the server's value and alarm tasks, run on the test's runtime with a clock the test
// moves: it pauses while no client is connected, ticks at once when one comes and then every
// period, skips the ticks a long tick missed, and ends on its server's stop token.
#include "sim_runtime_fixture.hpp"

#include <opc_engine/sim/background_tasks.hpp>

#include <hvx_core/task_handle.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using std::chrono::milliseconds;

constexpr milliseconds period{50};

struct Loop {
    asio::io_context io;
    std::shared_ptr<sim_test::ManualStepClock> clock = std::make_shared<sim_test::ManualStepClock>();
    std::shared_ptr<ServerLink> link = new_server_link();
    std::shared_ptr<StopToken> stop = std::make_shared<StopToken>(false);
    std::vector<bool> ticks;  // the `resumed` flag of each
    std::function<void()> during_tick;
    hvx_core::async::TaskHandle task;

    explicit Loop(std::uint64_t clients) {
        link->client_count.send(clients);
        task = hvx_core::async::TaskHandle::spawn(
            io.get_executor(),
            tick_while_clients(
                period,
                [this](bool resumed) {
                    ticks.push_back(resumed);
                    if (during_tick) during_tick();
                },
                stop, link, clock, "opc_engine::sim", "test loop stopped"),
            "opc_engine::sim", "test loop");
        settle();
    }
    ~Loop() {
        task.abort();
        settle();
    }
    void settle() {
        io.restart();
        io.poll();
    }
    // Moves the clock on and runs what came due.
    void pass(milliseconds by) {
        clock->advance(by);
        settle();
    }
};

TEST(SimBackgroundTasks, NothingTicksBeforeAClientThenATickComesAtOnceAsAResumption) {
    Loop loop(0);
    EXPECT_TRUE(loop.ticks.empty()) << "no client, no tick";
    loop.link->client_count.send(1);
    loop.settle();
    EXPECT_EQ(loop.ticks, std::vector<bool>{true});
    loop.pass(period - milliseconds(1));
    EXPECT_EQ(loop.ticks, std::vector<bool>{true}) << "the next tick keeps to its period";
    loop.pass(milliseconds(1));
    EXPECT_EQ(loop.ticks, (std::vector<bool>{true, false}));
}

TEST(SimBackgroundTasks, TheLastClientGoingPausesTheTicksAndTheNextResumesThemAtOnce) {
    Loop loop(1);
    loop.pass(period);
    ASSERT_EQ(loop.ticks, (std::vector<bool>{false, false}));
    loop.link->client_count.send(0);
    loop.settle();
    // The wait under way ends with its tick; the count is looked at before the next one.
    loop.pass(period);
    EXPECT_EQ(loop.ticks.size(), 3u);
    for (int i = 0; i < 20; ++i) loop.pass(period);
    EXPECT_EQ(loop.ticks.size(), 3u) << "no client, no tick";
    loop.pass(milliseconds(17));  // off the old grid
    loop.link->client_count.send(2);
    loop.settle();
    ASSERT_EQ(loop.ticks.size(), 4u) << "the next client gets a tick at once";
    EXPECT_TRUE(loop.ticks.back()) << "as a resumption";
    // The grid starts anew from the resumption.
    loop.pass(period - milliseconds(1));
    EXPECT_EQ(loop.ticks.size(), 4u);
    loop.pass(milliseconds(1));
    ASSERT_EQ(loop.ticks.size(), 5u);
    EXPECT_FALSE(loop.ticks.back());
}

TEST(SimBackgroundTasks, ATickThatRunsLongIsFollowedByOneTickNotABurst) {
    Loop loop(0);
    // The first tick takes three and a half periods.
    loop.during_tick = [&] {
        loop.during_tick = nullptr;
        loop.clock->advance(period * 3 + period / 2);
    };
    loop.link->client_count.send(1);
    loop.settle();
    EXPECT_EQ(loop.ticks.size(), 2u) << "the missed ones make one late tick";
    loop.pass(period / 2 - milliseconds(1));
    EXPECT_EQ(loop.ticks.size(), 2u);
    loop.pass(milliseconds(1));
    EXPECT_EQ(loop.ticks.size(), 3u) << "then the grid of whole periods again";
}

TEST(SimBackgroundTasks, AClientAlreadyThereGetsATickAtOnceThatIsNoResumption) {
    Loop loop(2);
    EXPECT_EQ(loop.ticks, std::vector<bool>{false});
}

TEST(SimBackgroundTasks, TheStopTokenEndsTheLoopWithItsStopLineWhereverItWaits) {
    for (const std::uint64_t clients : {0u, 1u}) {
        hvx_test::LogCapture log("debug");
        Loop loop(clients);
        loop.stop->send(true);
        loop.settle();
        EXPECT_TRUE(loop.task.finished()) << clients << " clients";
        EXPECT_EQ(log.matching("test loop stopped").size(), 1u) << clients << " clients: " << log.all();
    }
}

TEST(SimBackgroundTasks, AnAbortedLoopEndsWithoutItsStopLine) {
    hvx_test::LogCapture log("debug");
    {
        Loop loop(1);
        loop.task.abort();
        loop.settle();
        EXPECT_TRUE(loop.task.finished());
    }
    EXPECT_TRUE(log.matching("test loop stopped").empty()) << log.all();
    EXPECT_TRUE(log.matching("task failed").empty()) << log.all();
}

}  // namespace
