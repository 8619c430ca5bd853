#include <hvx_core/secret_store.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

namespace {

using hvx_core::MemorySecrets;
using hvx_core::Secret;

// A short text lives inside the string object itself, so a move copies it out and leaves its
// bytes there: no copy of a password may stay behind in a string handed over, in a Secret moved
// from, or in one that went away.
TEST(SecretMemory, NoCopyOfTheTextStaysBehind) {
    const auto holds = [](const void* at, std::size_t size) {
        return std::string_view(static_cast<const char*>(at), size).find("unter2") != std::string_view::npos;
    };
    std::string handed = "hunter2";
    const hvx_core::Secret taken(std::move(handed));
    EXPECT_FALSE(holds(handed.data(), handed.capacity())) << "in the string handed over";
    EXPECT_EQ(taken.reveal(), "hunter2");

    alignas(hvx_core::Secret) std::byte first_storage[sizeof(hvx_core::Secret)];
    auto* first = new (first_storage) hvx_core::Secret(std::string("hunter2"));
    hvx_core::Secret moved(std::move(*first));
    first->~Secret();
    EXPECT_FALSE(holds(first_storage, sizeof first_storage)) << "in the Secret moved from";

    alignas(hvx_core::Secret) std::byte last_storage[sizeof(hvx_core::Secret)];
    auto* last = new (last_storage) hvx_core::Secret(std::move(moved));
    EXPECT_EQ(last->reveal(), "hunter2");
    last->~Secret();
    EXPECT_FALSE(holds(last_storage, sizeof last_storage)) << "in a Secret that went away";
}

TEST(MemorySecrets, ReadsWritesAndErases) {
    MemorySecrets store;
    EXPECT_EQ(store.backend_kind(), hvx_core::memory_backend);
    auto missing = store.read("modbus/plc-1/password");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);

    ASSERT_TRUE(store.write("modbus/plc-1/password", Secret("first")));
    ASSERT_TRUE(store.write("modbus/plc-1/password", Secret("second")));
    auto got = store.read("modbus/plc-1/password");
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->reveal(), "second");

    EXPECT_TRUE(store.erase("modbus/plc-1/password"));
    EXPECT_TRUE(store.erase("modbus/plc-1/password")) << "erasing a missing entry succeeds";
    EXPECT_FALSE(*store.read("modbus/plc-1/password"));
}

TEST(MemorySecrets, DebugTextListsSortedNamesAndNoValues) {
    MemorySecrets store;
    EXPECT_EQ(store.debug_text(), "MemorySecrets { keys: [] }");
    ASSERT_TRUE(store.write("opcua/p1/key", Secret("hunter2")));
    ASSERT_TRUE(store.write("mqtt/b/\"odd\"", Secret("s3cret")));
    ASSERT_TRUE(store.write("modbus/a/password", Secret("pw")));
    const std::string text = store.debug_text();
    EXPECT_EQ(text, R"(MemorySecrets { keys: ["modbus/a/password", "mqtt/b/\"odd\"", "opcua/p1/key"] })");
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST(DebugQuoted, EscapesLikeADebugString) {
    EXPECT_EQ(hvx_core::debug_quoted("a\\b\n\t\x01"), "\"a\\\\b\\n\\t\\u{1}\"");
}

}  // namespace
