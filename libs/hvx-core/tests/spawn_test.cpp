// A spawned task nobody awaits: what ends it is logged with its name, and the runtime goes on.
#include <hvx_core/spawn.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/co_spawn.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace {

asio::awaitable<void> fail_with(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return;
}

TEST(Spawn, WhatEndsATaskIsLoggedWithItsNameAndTheRuntimeGoesOn) {
    struct Case {
        std::exception_ptr error;
        std::string line;  // a part of the one line logged
    };
    const Case cases[] = {
        {std::make_exception_ptr(std::runtime_error("disk on fire")),
         "ERROR hvx_core::test: task failed task=\"doomed\" error=\"disk on fire\""},
        {std::make_exception_ptr(42), "ERROR hvx_core::test: task failed task=\"doomed\""},
        {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::operation_canceled))),
         "DEBUG hvx_core::test: task cancelled task=\"doomed\""},
        // What an aborted task's next wait throws.
        {std::make_exception_ptr(asio::system_error(asio::error::operation_aborted)),
         "DEBUG hvx_core::test: task cancelled task=\"doomed\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        hvx_test::LogCapture log;
        asio::io_context runtime;
        bool later_ran = false;
        asio::co_spawn(runtime, fail_with(c.error), hvx_core::logged("hvx_core::test", "doomed"));
        asio::post(runtime, [&] { later_ran = true; });
        EXPECT_NO_THROW(runtime.run());
        EXPECT_TRUE(later_ran);
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}

TEST(Spawn, ATaskThatEndsWellLogsNothing) {
    hvx_test::LogCapture log;
    asio::io_context runtime;
    asio::co_spawn(runtime, []() -> asio::awaitable<void> { co_return; }, hvx_core::logged("hvx_core::test", "fine"));
    runtime.run();
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
