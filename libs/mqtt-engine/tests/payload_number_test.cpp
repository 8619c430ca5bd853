// Payload numbers: decimal text and small JSON objects.
#include <mqtt_engine/payload_number.hpp>

#include <gtest/gtest.h>

namespace {

using mqtt_engine::payload_number;

// Views the characters as bytes without copying them, so the tests can be written as text.
std::optional<double> number(std::string_view s) {
    return payload_number({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

// The whole trimmed text must be one finite number. The two ends of the range differ: 1e-400 is
// too small for a double and becomes 0, while 1e400 is too large and gives nothing.
TEST(PayloadNumber, DecimalText) {
    EXPECT_EQ(number("21.5"), 21.5);
    EXPECT_EQ(number("-3"), -3.0);
    EXPECT_EQ(number("1e3"), 1000.0);
    EXPECT_EQ(number("  42 \n"), 42.0);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x837"
    // would be read as one escape.
    EXPECT_EQ(number("\xE2\x80\x83" "7\xC2\xA0"), 7.0) << "Unicode white space is trimmed";
    EXPECT_EQ(number("+5"), 5.0);
    EXPECT_EQ(number(".5"), 0.5);
    EXPECT_EQ(number("5."), 5.0);
    EXPECT_EQ(number("1e-400"), 0.0) << "too small a number is zero";
    for (const char* none : {"inf", "NaN", "-infinity", "1e400", "abc", "", "  ", "1 2", "0x10", "1e", "-", ".", "1,5"})
        EXPECT_EQ(number(none), std::nullopt) << none;
    // The byte 0xFF cannot occur in UTF-8, so the leading "4" must not be taken as the number.
    EXPECT_EQ(payload_number(std::vector<std::uint8_t>{'4', 0xFF}), std::nullopt) << "not UTF-8";
}

TEST(PayloadNumber, JsonObjects) {
    EXPECT_EQ(number(R"({"ts": 1700000000000, "v": 21.5})"), 21.5);
    // "v" holds a string and is passed over, so "t" is the first member with a number.
    EXPECT_EQ(number(R"({"v": "x", "t": 3, "u": 4})"), 3.0);
    EXPECT_EQ(number(R"( {"nested": {"a": 1}, "list": [2], "b": -7} )"), -7.0) << "nested numbers do not count";
    EXPECT_EQ(number(R"({"v": 1, "v": 2})"), 1.0) << "the first member wins";
    // This is 2^64 - 1, beyond the signed 64-bit range, and it must be read as a double rather
    // than overflow.
    EXPECT_EQ(number(R"({"big": 18446744073709551615})"), 18446744073709551615.0);
    // An error anywhere spoils the whole object: in {"v": 1} x the number is complete, yet the
    // text after the brace refuses it. "ts" alone gives nothing, as it is skipped even when no
    // other number is there.
    for (const char* none : {R"({"ts": 5})", R"({"a": true})", R"({"v": 1} x)", R"({})", R"([1, 2])", R"({"v": 1)",
                             R"({"v": 1e400})", R"({"v": 1, "w": })", R"("5")"})
        EXPECT_EQ(number(none), std::nullopt) << none;
}

}  // namespace
