/*
 * Pins down how hex text becomes bytes and how codec errors read as text. The parsing test runs a
 * table of inputs through one loop; the error test compares whole messages, so rewording any of
 * them fails it.
 */
#include <mqtt_core/errors.hpp>

#include <gtest/gtest.h>

namespace {

using mqtt_core::parse_hex_bytes;
using Bytes = std::vector<std::uint8_t>;

// An empty vector and nullopt are different results: text with no digits at all, such as " , - ",
// gives zero bytes, while an odd digit count or a foreign character gives nullopt.
TEST(ParseHexBytes, SeparatorsAndPrefixes) {
    const struct {
        const char* text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {"0x10 0x0C", Bytes{16, 12}},
        {"10:0c", Bytes{16, 12}},
        {"10-0C", Bytes{16, 12}},
        {"100c", Bytes{16, 12}},
        {"10,0c\r\n\t\f", Bytes{16, 12}},
        {"1 0", Bytes{16}},     // separators may split a pair
        {"1", std::nullopt},
        {"123", std::nullopt},
        {"0g", std::nullopt},
        {"", Bytes{}},
        {" , - ", Bytes{}},
        {"10x20", std::nullopt},  // "0x" goes anywhere: 120 is odd
        {"A0xB", Bytes{0xAB}},
        {"0X0x41", Bytes{0x41}},
        {"00xx", std::nullopt},   // one pass: "0x" remains, and x is no digit
        {"\xC3\xA9", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_bytes(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(CodecErrors, Texts) {
    using mqtt_core::EncodeError;
    using mqtt_core::FrameError;
    EXPECT_EQ((FrameError{FrameError::PacketTooLarge{300, 256}}).fmt(),
              "the packet is 300 bytes, above the Maximum Packet Size of 256");
    EXPECT_EQ((FrameError{FrameError::RemainingLengthTooLong{}}).fmt(),
              "Remaining Length has more than 4 bytes (Malformed Packet)");
    EXPECT_EQ(EncodeError::too_long("Topic Name", 70000).fmt(),
              "Topic Name is 70000 bytes: a UTF-8 String or Binary Data holds at most 65,535");
    // 268435456 is 128^4, one more than four 7-bit groups can hold, so this is the first size that
    // fails.
    EXPECT_EQ(EncodeError::packet_too_large(268435456).fmt(),
              "the packet would be 268435456 bytes after the fixed header: Remaining Length holds at most 268,435,455");
    EXPECT_EQ(EncodeError::value_too_large("Property Length").fmt(),
              "Property Length is above 268,435,455, the largest Variable Byte Integer");
}

}  // namespace
