// The loop of the server's value and alarm tasks, run on the test's runtime by its ready work only
// (a tick due at once runs; a later one would need the clock to move): it pauses while no client is
// connected, ticks at once when one comes, and ends on its server's stop token.
#include <opc_engine/sim/background_tasks.hpp>

#include <hvx_core/task_handle.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;

struct Loop {
    asio::io_context io;
    std::shared_ptr<ServerLink> link = new_server_link();
    std::shared_ptr<StopToken> stop = std::make_shared<StopToken>(false);
    std::vector<bool> ticks;  // the `resumed` flag of each
    hvx_core::async::TaskHandle task;

    explicit Loop(std::uint64_t clients) {
        link->client_count.send(clients);
        task = hvx_core::async::TaskHandle::spawn(
            io.get_executor(),
            tick_while_clients(std::chrono::seconds(50), [this](bool resumed) { ticks.push_back(resumed); }, stop, link,
                               "opc_engine::sim", "test loop stopped"),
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
};

TEST(SimBackgroundTasks, NothingTicksBeforeAClientThenATickComesAtOnceAsAResumption) {
    Loop loop(0);
    EXPECT_TRUE(loop.ticks.empty()) << "no client, no tick";
    loop.link->client_count.send(1);
    loop.settle();
    EXPECT_EQ(loop.ticks, std::vector<bool>{true});
    loop.settle();
    EXPECT_EQ(loop.ticks, std::vector<bool>{true}) << "the next tick keeps to its period";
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
