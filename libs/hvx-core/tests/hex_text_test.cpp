#include <hvx_core/hex_text.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(HexText, TwoUpperCaseDigitsPerByteWithOneBlankBetween) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0x05}, "05"},
        {{0x00, 0x0F, 0xA0}, "00 0F A0"},
        {{0xAB, 0xCD, 0xEF, 0x10, 0x7F, 0xFF}, "AB CD EF 10 7F FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(hvx_core::hex::spaced(c.bytes), c.text) << c.text;
}

}  // namespace
