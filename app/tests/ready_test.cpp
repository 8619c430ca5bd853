/*
 * Checks when a ready file is asked for, how a failed write is reported, and how a prepared answer
 * is received.
 */
#include "../ready.hpp"
#include "../secrets/ready_answer.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

TEST(ReadyFile, EmptyVariableCountsAsUnset) {
    EXPECT_FALSE(halvex::ready_file_from_env(std::nullopt));
    EXPECT_FALSE(halvex::ready_file_from_env(std::string()));
    EXPECT_EQ(*halvex::ready_file_from_env(std::string("/tmp/r")), "/tmp/r");
}

TEST(ReadyFile, UnwritablePathFailsWithTheSystemsText) {
    hvx_test::TempDir dir;
    // The folder "missing" was not created, so the write fails only if the function does not
    // create parent folders itself.
    auto status = halvex::write_ready_file(dir / "missing" / "ready");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "No such file or directory");
}

TEST(ReadyAnswer, FirstReceiveHasTheAnswerThenDisconnected) {
    auto rx = halvex::secrets::ready_answer(hvx_core::fail("(no D-Bus session bus)"));
    auto first = rx.try_recv();
    ASSERT_TRUE(first);
    ASSERT_FALSE(*first.value);
    EXPECT_EQ(first.value->error(), "(no D-Bus session bus)");
    // The one answer was consumed above; Disconnected tells a poller to stop waiting.
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Disconnected);
}

}  // namespace
