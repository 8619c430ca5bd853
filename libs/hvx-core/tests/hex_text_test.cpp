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

TEST(HexText, AnotherSeparatorOrNoneBetweenBytes) {
    const std::vector<std::uint8_t> digest{0xAB, 0x01, 0xF0};
    EXPECT_EQ(hvx_core::hex::spaced(digest, ":"), "AB:01:F0");
    EXPECT_EQ(hvx_core::hex::spaced(digest, ""), "AB01F0");
    EXPECT_EQ(hvx_core::hex::spaced(std::vector<std::uint8_t>{0x7F}, ":"), "7F");
    EXPECT_EQ(hvx_core::hex::spaced({}, ":"), "");
}

TEST(HexText, ReadsPastedHexAndNeverFails) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"0x0A 0xFF", "0A FF"}, {"0a,ff,1", "0A FF"}, {"abc", "AB"},     {"F", ""},
        {"0x1", ""},            {"1 23", "23"},       {"0X0a0Xb", "0A"},   {"01 03 00 00 00 0a", "01 03 00 00 00 0A"},
        {"", ""},               {"zz\xff", ""},       {"00xx", ""},      {"010x02", "01 02"},
    };
    for (const auto& c : cases) EXPECT_EQ(hvx_core::hex::spaced(hvx_core::hex::parse_pasted(c.text)), c.bytes) << c.text;
}

}  // namespace
