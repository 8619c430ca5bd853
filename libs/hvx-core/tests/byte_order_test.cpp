#include <hvx_core/byte_order.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace {

TEST(ByteOrder, ReadsTheHighByteFirstAtAnyOffset) {
    const std::vector<std::uint8_t> bytes{0x12, 0x34, 0xAB, 0xCD, 0xFF};
    EXPECT_EQ(hvx_core::be16(bytes, 0), 0x1234);
    EXPECT_EQ(hvx_core::be16(std::span<const std::uint8_t>(bytes), 1), 0x34AB);
    EXPECT_EQ(hvx_core::be16(bytes, 3), 0xCDFF);
}

TEST(ByteOrder, RawCharactersAreReadAsUnsignedBytes) {
    // A char above 0x7F must not carry its sign into the high byte.
    constexpr std::string_view raw("\xFF\x80\x01", 3);
    EXPECT_EQ(hvx_core::be16(raw, 0), 0xFF80);
    EXPECT_EQ(hvx_core::be16(raw, 1), 0x8001);
    static_assert(hvx_core::be16(std::array<std::uint8_t, 2>{0xBE, 0xEF}, 0) == 0xBEEF);
}

}  // namespace
