#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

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

}  // namespace
