// An engine's runtime thread: it ends with its main task, and one whose main task never ends is
// stopped within the owner's bound.
#include <hvx_core/async_wait.hpp>
#include <hvx_core/change_notice.hpp>
#include <hvx_core/runtime_thread.hpp>
#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(RuntimeThread, EndsWithItsMainTaskOnANamedThread) {
    std::string name;
    std::atomic<bool> after_ran{false};
    hvx_core::RuntimeThread thread(
        "hvx-rt-test", "hvx_core::test",
        [&]() -> asio::awaitable<void> {
            name = hvx_core::current_thread_name();
            co_return;
        },
        [&] { after_ran = true; });
    ASSERT_TRUE(thread.join_for(30s));
    EXPECT_EQ(name, "hvx-rt-test");
    EXPECT_TRUE(after_ran.load());
}

TEST(RuntimeThread, AMainTaskThatNeverEndsHasItsRuntimeStopped) {
    hvx_core::ChangeNotice never;
    std::atomic<bool> after_ran{false};
    hvx_core::RuntimeThread thread(
        "hvx-rt-stuck", "hvx_core::test",
        [&]() -> asio::awaitable<void> {
            co_await hvx_core::async::wait_ready(never, std::nullopt);
        },
        [&] { after_ran = true; });
    EXPECT_TRUE(thread.end_within(1ms)) << "stopping the runtime ends the thread";
    EXPECT_TRUE(after_ran.load());
    EXPECT_FALSE(thread.joinable());
}

}  // namespace
