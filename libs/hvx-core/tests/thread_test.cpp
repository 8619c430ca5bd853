#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <pthread.h>

namespace {

TEST(ThreadName, KernelKeepsFifteenBytesWithoutSplittingCharacters) {
    EXPECT_EQ(hvx_core::kernel_thread_name("mb-engine"), "mb-engine");
    EXPECT_EQ(hvx_core::kernel_thread_name("opc-recordings-scan"), "opc-recordings-");
    // "é" is two bytes at offsets 14 and 15: it must not be cut in half.
    EXPECT_EQ(hvx_core::kernel_thread_name("abcdefghijklmn\xC3\xA9z"), "abcdefghijklmn");
}

TEST(ThreadName, SpawnedThreadKeepsItsFullName) {
    std::string full, kernel;
    auto t = hvx_core::spawn_named("opc-recordings-scan", [&] {
        full = hvx_core::current_thread_name();
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        kernel = buffer;
    });
    t.join();
    EXPECT_EQ(full, "opc-recordings-scan");
    EXPECT_EQ(kernel, "opc-recordings-");
}

TEST(ThreadName, ADetachedWorkerRunsUnderItsName) {
    auto name = std::make_shared<std::promise<std::string>>();  // the worker may outlive the test
    auto got = name->get_future();
    ASSERT_TRUE(hvx_core::spawn_detached("hvx-test-detached", [name] { name->set_value(hvx_core::current_thread_name()); }));
    EXPECT_EQ(got.get(), "hvx-test-detached");
}

}  // namespace
