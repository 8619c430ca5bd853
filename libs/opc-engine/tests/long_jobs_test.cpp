// Long jobs on threads of their own: the caller gets the job's value or its exception back on its
// own executor, and a job still running when the engine's runtime goes ends without touching it.
#include <opc_engine/engine/long_jobs.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using opc_engine::engine::run_long_job;

// A job's answer that tells on which thread its last copy went.
struct Answer {
    std::shared_ptr<std::promise<std::thread::id>> gone;
    explicit Answer(std::shared_ptr<std::promise<std::thread::id>> to) : gone(std::move(to)) {}
    Answer(Answer&& other) noexcept : gone(std::move(other.gone)) {}
    Answer& operator=(Answer&&) = delete;
    ~Answer() {
        if (gone) gone->set_value(std::this_thread::get_id());
    }
};

TEST(LongJobs, TheCallerResumesOnItsExecutorWithTheValueOrTheException) {
    asio::io_context io;
    std::optional<int> value;
    std::string thrown;
    std::thread::id job_thread;
    std::thread::id resumed_on;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            auto answer = [&] {
                job_thread = std::this_thread::get_id();
                return 42;
            };
            value = co_await run_long_job(std::move(answer));
            auto failing = []() -> int { throw std::runtime_error("the disk is full"); };
            try {
                co_await run_long_job(std::move(failing));
            } catch (const std::runtime_error& e) {
                thrown = e.what();
            }
            resumed_on = std::this_thread::get_id();
        },
        asio::detached);
    io.run();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(thrown, "the disk is full");
    EXPECT_NE(job_thread, std::this_thread::get_id());
    EXPECT_EQ(resumed_on, std::this_thread::get_id());
}

TEST(LongJobs, AJobThatOutlivesItsRuntimeEndsWithoutTouchingIt) {
    // The engine stops while the job still runs: the runtime and the task that waited are gone when
    // the job ends, and its answer must go with the job's thread (under AddressSanitizer, an answer
    // handed to the freed runtime fails the test).
    auto io = std::make_unique<asio::io_context>();
    std::latch release(1);
    auto gone = std::make_shared<std::promise<std::thread::id>>();
    auto gone_on = gone->get_future();
    bool resumed = false;
    asio::co_spawn(
        *io,
        [&release, gone, &resumed]() -> asio::awaitable<void> {
            auto held = [&release, gone] {
                release.wait();
                return Answer(gone);
            };
            const Answer answer = co_await run_long_job(std::move(held));
            resumed = true;
        },
        asio::detached);
    io->poll();
    gone.reset();
    io.reset();
    release.count_down();
    ASSERT_EQ(gone_on.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the job ended";
    EXPECT_NE(gone_on.get(), std::this_thread::get_id());
    EXPECT_FALSE(resumed);
}

}  // namespace
