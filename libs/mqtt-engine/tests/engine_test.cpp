// The engine on its own "mqtt-engine" thread, through the handle: commands queued before the handle
// lets go are carried out, the shutdown ends within its bounds, and later sends are dropped. And the
// repaint task's pace.
#include "engine_fixture.hpp"

#include <mqtt_engine/engine.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/thread.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace mqtt_engine;
using namespace std::chrono_literals;
using E = EngineCommand;

// Sessions that report their thread and the end of their channel, from the engine thread.
struct Reports {
    // Guards the lines, which are added on the engine thread and read by the test's thread.
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    // Returns a copy made under the lock, so the caller can compare it while sessions may still
    // report.
    std::vector<std::string> get() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

// Both parameters are taken by value, so they live in the coroutine's frame for as long as it
// runs; references could outlive what they point to.
asio::awaitable<void> reporting_session(std::shared_ptr<Reports> reports, session::Session s) {
    reports->add(s.settings.conn_id + " runs on " + hvx_core::current_thread_name());
    for (;;) {
        auto got = co_await hvx_core::async::receive(s.commands);
        // Any status but Value means that no further command will come, and this is how the
        // session learns that it should end.
        if (got.status != hvx_core::RecvStatus::Value) break;
    }
    reports->add(s.settings.conn_id + " closed");
}

// A session and 50 commands are queued, then the channel is closed without waiting. The log is
// used as the proof of work: each command names an unknown id and so leaves one line, which shows
// both the number carried out and their order.
TEST(Engine, CarriesOutWhatWasQueuedThenShutsDownAndDropsLaterSends) {
    auto reports = std::make_shared<Reports>();
    // Atomic because the repaint callback is not bound to the test's thread.
    std::atomic<int> repaints{0};
    engine::StartInputs inputs;
    inputs.repaint = [&] { ++repaints; };
    inputs.session_task = [reports](session::Session s) { return reporting_session(reports, std::move(s)); };
    auto started = engine::EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(started) << started.error();
    engine::EngineHandle engine = std::move(*started);
    // Taken while the engine is up; this shared pointer keeps the state readable after the engine
    // has ended.
    const auto shared = engine.shared();

    SessionSettings settings;
    settings.conn_id = "a";
    settings.host = "broker";
    EXPECT_TRUE(engine.send(E{E::StartSession{settings}}));
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(engine.send(E{E::ClearPackets{"q" + std::to_string(i)}}));
    engine.close();
    ASSERT_TRUE(engine.join_for(10s)) << "the engine ends on its own once its channel is closed and empty";

    EXPECT_FALSE(engine.send(E{E::ClearPackets{"late"}})) << "the engine has ended";
    // The session's own report of its end shows that the shutdown closed its channel and let it
    // finish before the thread ended.
    EXPECT_EQ(reports->get(), (std::vector<std::string>{"a runs on mqtt-engine", "a closed"}));
    const auto log = shared->read([](const shared::State& s) { return s.log; });
    ASSERT_EQ(log.size(), 50u) << "every queued command was carried out";
    EXPECT_EQ(log.front().text, "no connection q0");
    EXPECT_EQ(log.back().text, "no connection q49");
    // Only a lower bound can be checked: changes close together are merged into one repaint.
    EXPECT_GE(repaints.load(), 1);
}

TEST(Engine, WithoutSessionCodeASessionSaysItIsNotAvailable) {
    // Empty inputs leave out the session task, so the engine has to fall back on an answer of its
    // own.
    auto started = engine::EngineHandle::start({});
    ASSERT_TRUE(started) << started.error();
    SessionSettings settings;
    settings.conn_id = "a";
    started->send(E{E::StartSession{settings}});
    started->close();
    ASSERT_TRUE(started->join_for(10s));
    // The entry is copied out of the state, which still holds it after the engine has ended.
    // Failed with a final failure tells the user that trying again is of no use.
    const auto c = started->shared()->read([](const shared::State& s) { return *s.find("a"); });
    EXPECT_EQ(c.status, SessionStatus{SessionStatus::Failed{}});
    ASSERT_TRUE(c.last_failure);
    EXPECT_EQ(c.last_failure->text, "broker sessions are not available in this build");
    EXPECT_TRUE(c.last_failure->final);
}

// Changes at once and during the pause give two repaints: one at once, one when the pause ends.
TEST(RepaintTask, AtMostOneRepaintPerGapAndNoNoticeLost) {
    // The context is driven by hand on the test's thread, so a plain counter is enough and the
    // pauses can be observed step by step.
    asio::io_context context(1);
    auto shared = std::make_shared<shared::EngineShared>();
    int repaints = 0;
    asio::co_spawn(context, engine::repaint_task(shared, [&] { ++repaints; }, 20ms), asio::detached);
    // The spawned task has not taken its first step yet, so this notice comes before anyone waits
    // for it and must still count.
    shared->changed.notify();
    context.poll();
    EXPECT_EQ(repaints, 1) << "the first change at once";
    shared->changed.notify();
    shared->changed.notify();
    // poll runs what is ready and does not wait for timers, so the pause of 20 ms is still going
    // on when the counter is checked.
    context.poll();
    EXPECT_EQ(repaints, 1) << "changes during the pause wait for its end";
    while (repaints < 2) context.run_one();
    // 100 ms is five times the gap, long enough for a wrongly repeated repaint to show.
    context.run_for(100ms);
    EXPECT_EQ(repaints, 2) << "the two changes during the pause made one request; nothing follows without a change";
    shared->changed.notify();
    while (repaints < 3) context.run_one();
    EXPECT_EQ(repaints, 3);
}

}  // namespace
