#include <hvx_core/worker_thread.hpp>

#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

using namespace std::chrono_literals;

TEST(WorkerThread, JoinWaitsOnlyAsLongAsTheBound) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> named{false};
    hvx_core::WorkerThread worker("hvx-test-worker", [&, released] {
        named = hvx_core::current_thread_name() == "hvx-test-worker";
        released.wait();
    });
    EXPECT_FALSE(worker.join_for(20ms)) << "the body is still blocked";
    EXPECT_TRUE(worker.joinable());
    EXPECT_FALSE(worker.finished());

    release.set_value();
    EXPECT_TRUE(worker.join_for(5s));
    EXPECT_FALSE(worker.joinable());
    EXPECT_TRUE(named);
    EXPECT_TRUE(worker.join_for(0ms)) << "joining again is harmless";
}

TEST(WorkerThread, AnUnjoinedRunningThreadIsGivenUpNotTerminated) {
    auto gate = std::make_shared<std::promise<void>>();
    auto opened = gate->get_future().share();
    {
        hvx_core::WorkerThread worker("hvx-test-worker", [opened] { opened.wait(); });
    }  // the destructor must not call std::terminate
    gate->set_value();
}

}  // namespace
