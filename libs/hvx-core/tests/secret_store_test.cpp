#include <hvx_core/secret_store.hpp>

#include <gtest/gtest.h>

namespace {

using hvx_core::MemorySecrets;
using hvx_core::Secret;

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
