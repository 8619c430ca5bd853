// An engine's core: its loop receives the inputs and the commands sent on its channel, once the loop
// has ended a send fails, the step after the loop runs on its thread once the channel is closed, and
// ending it sends the last command and ends the thread once.
#include <hvx_core/engine_core.hpp>
#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Seen {
    std::string thread;
    std::string inputs;
    std::vector<int> commands;
};

// Takes commands until a 0 arrives or every sender is gone.
asio::awaitable<void> loop(hvx_core::Receiver<int>& commands, std::string inputs, Seen& seen) {
    seen.thread = hvx_core::current_thread_name();
    seen.inputs = std::move(inputs);
    while (auto got = commands.recv()) {
        if (*got.value == 0) co_return;
        seen.commands.push_back(*got.value);
    }
}

TEST(EngineCore, TheLoopGetsItsInputsAndTheCommandsInOrderAndLaterSendsFail) {
    Seen seen;
    hvx_core::EngineCore<int, std::string> core;
    ASSERT_NE(core.shared, nullptr) << "the shared state exists before the engine starts";
    core.start("hvx-core-test", "hvx_core::test", std::string("the inputs"),
               [&seen](hvx_core::Receiver<int>& commands, std::string inputs) {
                   return loop(commands, std::move(inputs), seen);
               });
    EXPECT_TRUE(core.tx.send(3));
    EXPECT_TRUE(core.tx.send(1));
    EXPECT_TRUE(core.tx.send(0));
    ASSERT_TRUE(core.thread.join_for(30s));

    EXPECT_EQ(seen.thread, "hvx-core-test");
    EXPECT_EQ(seen.inputs, "the inputs");
    EXPECT_EQ(seen.commands, (std::vector<int>{3, 1}));
    EXPECT_FALSE(core.tx.send(2)) << "the channel closes when the loop ends";
}

TEST(EngineCore, TheLoopEndsWhenEverySenderIsGone) {
    Seen seen;
    hvx_core::EngineCore<int, std::string> core;
    core.start("hvx-core-test", "hvx_core::test", std::string(),
               [&seen](hvx_core::Receiver<int>& commands, std::string inputs) {
                   return loop(commands, std::move(inputs), seen);
               });
    EXPECT_TRUE(core.tx.send(7));
    core.tx.reset();
    ASSERT_TRUE(core.thread.join_for(30s));
    EXPECT_EQ(seen.commands, (std::vector<int>{7}));
}

TEST(EngineCore, EndSendsTheLastCommandThenEndsTheThreadOnce) {
    Seen seen;
    hvx_core::EngineCore<int, std::string> core;
    core.end(1ms, 5);  // never started: nothing to end
    core.start("hvx-core-test", "hvx_core::test", std::string(),
               [&seen](hvx_core::Receiver<int>& commands, std::string inputs) {
                   return loop(commands, std::move(inputs), seen);
               });
    EXPECT_TRUE(core.tx.send(4));
    core.end(30s, 6);
    EXPECT_FALSE(core.thread.joinable());
    EXPECT_EQ(seen.commands, (std::vector<int>{4, 6}));
    EXPECT_FALSE(core.tx.send(8)) << "the sender is gone";
    core.end(30s, 7);
    EXPECT_EQ(seen.commands, (std::vector<int>{4, 6}));
}

TEST(EngineCore, TheStepAfterTheLoopRunsOnItsThreadOnceTheChannelIsClosed) {
    Seen seen;
    std::string after_thread;
    bool send_after = true;
    hvx_core::EngineCore<int, std::string> core;
    core.start(
        "hvx-core-test", "hvx_core::test", std::string(),
        [&seen](hvx_core::Receiver<int>& commands, std::string inputs) { return loop(commands, std::move(inputs), seen); },
        [&] {
            after_thread = hvx_core::current_thread_name();
            send_after = core.tx.send(9);
        });
    EXPECT_TRUE(core.tx.send(0));
    ASSERT_TRUE(core.thread.join_for(30s));
    EXPECT_EQ(after_thread, "hvx-core-test");
    EXPECT_FALSE(send_after) << "the channel is closed before the step runs";
    EXPECT_TRUE(seen.commands.empty());
}

}  // namespace
