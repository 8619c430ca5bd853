#include <mb_core/decoder.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char* text;
    const char* bytes;  // when it parses
    const char* error;  // when it does not
};

const HexCase hex_cases[] = {
    {"01 03 00 6B 00 03 76 87", "01 03 00 6B 00 03 76 87", nullptr},
    {"01:03:00:6b", "01 03 00 6B", nullptr},
    {"0103006B", "01 03 00 6B", nullptr},
    {"01-03-00-6b", "01 03 00 6B", nullptr},
    {"01,03;00_6b\t\r\n\f", "01 03 00 6B", nullptr},
    {"0x0103", "01 03", nullptr},
    {"0x01 0x03", "01 03", nullptr},
    {"0X01,0X03", "01 03", nullptr},
    {"10x2", "12", nullptr},   // the 0x in the middle is skipped
    {"00x1", "01", nullptr},   // only the 0 right before the x goes with it
    {"", "", nullptr},
    {" ,-:; ", "", nullptr},
    {"01 3", nullptr, "3 hex digits: odd, a nibble is missing"},
    {"0x", "", nullptr},
    {"01 0G", nullptr, "Not hex: \u201CG\u201D at position 5"},
    {"0x01 x", nullptr, "Not hex: \u201Cx\u201D at position 6"},
    // Positions count characters: the two-byte ü is one.
    {"ü1", nullptr, "Not hex: \u201C\u00FC\u201D at position 1"},
    {"01 \u00B5 02", nullptr, "Not hex: \u201C\u00B5\u201D at position 4"},
    {"\u20AC\u20AC G", nullptr, "Not hex: \u201C\u20AC\u201D at position 1"},
    {"01 \xFF", nullptr, "Not hex: \u201C?\u201D at position 4"},
};

TEST(ParseHex, Table) {
    for (const auto& c : hex_cases) {
        auto got = mb_core::decoder::parse_hex(c.text);
        if (c.error) {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error(), c.error) << c.text;
        } else {
            ASSERT_TRUE(got) << c.text << ": " << got.error();
            EXPECT_EQ(*got, hvx_test::bytes(c.bytes)) << c.text;
        }
    }
}

TEST(ParseHex, PositionCountsEarlierMultiByteCharactersOnce) {
    // "µ" is refused first; a text with only one bad character later shows its character position.
    auto got = mb_core::decoder::parse_hex("01\u00A0");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "Not hex: \u201C\u00A0\u201D at position 3");
}

TEST(HexString, UpperCaseWithBlanks) {
    EXPECT_EQ(mb_core::decoder::hex_string(hvx_test::bytes("01 ab")), "01 AB");
    EXPECT_EQ(mb_core::decoder::hex_string(hvx_test::bytes("01 03 00 6b")), "01 03 00 6B");
    EXPECT_EQ(mb_core::decoder::hex_string({}), "");
    auto round = mb_core::decoder::parse_hex(mb_core::decoder::hex_string(hvx_test::bytes("00 ff 10 7f")));
    ASSERT_TRUE(round);
    EXPECT_EQ(*round, hvx_test::bytes("00 ff 10 7f"));
}

TEST(BeWord, HighByteFirst) {
    EXPECT_EQ(mb_core::decoder::be_word(hvx_test::bytes("01 2C FF")), 300);
    EXPECT_EQ(mb_core::decoder::be_word(hvx_test::bytes("FF")), 0xFF00);  // a missing byte counts as 0
}

}  // namespace
