#include <hvx_core/worker_thread.hpp>

#include <hvx_core/job_worker.hpp>

#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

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

// A job that waits (a keyring prompt, say) holds back the jobs posted after it: they run after it,
// on the same thread, in the order they came.
TEST(JobWorker, RunsJobsOneAtATimeInTheOrderPosted) {
    hvx_core::JobWorker worker("hvx-test-jobs");
    std::promise<void> release;
    auto released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        ran.push_back(std::move(what) + "@" + hvx_core::current_thread_name());
    };
    ASSERT_TRUE(worker.post([&, released] {
        released.wait();
        note("first");
    }));
    ASSERT_TRUE(worker.post([&] { note("second"); }));
    ASSERT_TRUE(worker.post([&] { note("third"); }));
    release.set_value();
    worker.stop(5s);
    EXPECT_EQ(ran, (std::vector<std::string>{"first@hvx-test-jobs", "second@hvx-test-jobs", "third@hvx-test-jobs"}));

    std::promise<void> again;
    ASSERT_TRUE(worker.post([&] { again.set_value(); })) << "a post after stop starts a new thread";
    EXPECT_EQ(again.get_future().wait_for(5s), std::future_status::ready);
}

TEST(JobWorker, StopGivesUpABlockedJobAfterItsBound) {
    auto gate = std::make_shared<std::promise<void>>();
    auto opened = gate->get_future().share();
    auto later = std::make_shared<std::promise<void>>();
    auto later_ran = later->get_future();
    {
        hvx_core::JobWorker worker("hvx-test-jobs");
        ASSERT_TRUE(worker.post([opened] { opened.wait(); }));
        ASSERT_TRUE(worker.post([later] { later->set_value(); }));
        worker.stop(20ms);
        EXPECT_FALSE(worker.running());
    }
    EXPECT_EQ(later_ran.wait_for(0ms), std::future_status::timeout) << "it waits behind the blocked job";
    gate->set_value();
    // The jobs posted before stop still run, on the thread that was given up.
    EXPECT_EQ(later_ran.wait_for(5s), std::future_status::ready);
}

}  // namespace
