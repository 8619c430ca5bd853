// The field primitives: bounds, classes and the exact sentences of every failure.
#include <mqtt_core/reader.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mqtt_core::DecodeErrorKind;
using mqtt_core::PacketReader;

// Both readers see the same single byte and differ only in the truncated flag. That flag alone
// decides whether the shortage is Malformed, a packet that is wrong, or Incomplete, a packet that
// has not fully arrived.
TEST(PacketReader, TwoByteIntegerNeedsBothBytes) {
    auto input = hvx_test::bytes("05");
    PacketReader complete(input, false);
    auto e = complete.read_u16("Keep Alive");
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message, "Keep Alive: needs 2 bytes at offset 0, the packet ends at 1");
    EXPECT_EQ(e.error().kind, DecodeErrorKind::Malformed);

    PacketReader cut(input, false);
    cut.truncated = true;  // the declared end lies past the input
    EXPECT_EQ(cut.read_u16("Keep Alive").error().kind, DecodeErrorKind::Incomplete);
}

TEST(PacketReader, OneByteReadAtTheLimitIsSingular) {
    auto input = hvx_test::bytes("01");
    PacketReader r(input, false);
    // Sets the position equal to the input size, so no byte is left. The limit is exclusive:
    // offset 1 in a packet that ends at 1 is already outside.
    r.position = 1;
    auto e = r.read_u8("Acknowledge Flags");
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message, "Acknowledge Flags: needs 1 byte at offset 1, the packet ends at 1");
    EXPECT_EQ(e.error().offset, 1u);
}

// A null error marks a row that must decode, and then value and used are compared while kind is
// ignored. With an error set, kind is compared and value and used are ignored.
struct VbiCase {
    const char* name;
    const char* hex;
    std::uint32_t value;
    std::size_t used;
    const char* error;
    DecodeErrorKind kind;
};

// Each byte gives its low seven bits, least significant group first, and a set high bit asks for
// another byte. So 80 01 is 0 + 1 * 128 = 128, and FF FF FF 7F fills four groups for 268,435,455.
// 80 00 is longer than zero needs and is still accepted with both bytes used. In five_bytes the
// fourth byte still asks for more, which fails whatever the fifth holds.
const VbiCase vbi_cases[] = {
    {"zero", "00", 0, 1, nullptr, {}},
    {"one_byte_max", "7F", 127, 1, nullptr, {}},
    {"two_bytes", "80 01", 128, 2, nullptr, {}},
    {"largest", "FF FF FF 7F", 268'435'455, 4, nullptr, {}},
    {"longer_than_needed", "80 00", 0, 2, nullptr, {}},
    {"five_bytes", "FF FF FF FF 01", 0, 0, "Remaining Length: a Variable Byte Integer has at most 4 bytes",
     DecodeErrorKind::Malformed},
    {"runs_out", "80 80", 0, 0, "Remaining Length: the Variable Byte Integer runs past the end",
     DecodeErrorKind::Malformed},
};

class Vbi : public testing::TestWithParam<VbiCase> {};

TEST_P(Vbi, ReadsOrExplains) {
    const auto& c = GetParam();
    auto input = hvx_test::bytes(std::string("AA ") + c.hex);  // one leading byte so offsets are not all 0
    PacketReader r(input, false);
    r.position = 1;
    auto v = r.read_variable_byte_integer("Remaining Length");
    if (c.error) {
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error().message, c.error);
        EXPECT_EQ(v.error().offset, 1u) << "both failures point at the integer's first byte";
        EXPECT_EQ(v.error().kind, c.kind);
    } else {
        ASSERT_TRUE(v) << v.error().message;
        EXPECT_EQ(*v, c.value);
        // The position moves by the encoded length from its start at 1, so the two bytes of 80 01
        // leave it at 3.
        EXPECT_EQ(r.position, 1 + c.used);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Vbi, testing::ValuesIn(vbi_cases), [](const auto& i) { return std::string(i.param.name); });

// The last byte, 80, announces a successor that is not there. This is the same shortage as the
// runs_out case, which reports Malformed because truncated is not set there.
TEST(PacketReader, VariableByteIntegerCutShortIsIncompleteWhileTruncated) {
    auto input = hvx_test::bytes("30 80");
    PacketReader r(input, false);
    r.truncated = true;
    r.position = 1;
    EXPECT_EQ(r.read_variable_byte_integer("Remaining Length").error().kind, DecodeErrorKind::Incomplete);
}

// Rows with a null error need a non-null value, because the test builds a string_view from it to
// work out the final position. The offset is compared just for failures.
struct StringCase {
    const char* name;
    const char* hex;
    const char* value;
    const char* error;
    std::size_t offset;
};

// Errors about the text point at its first byte, after the two length bytes, and not at the
// offending byte: in the nul row the zero sits at offset 3 but the error says 2. A missing length
// is reported at offset 0 under the field name with "length" added. The FF after the empty string
// must stay unread.
const StringCase string_cases[] = {
    {"empty", "00 00 FF", "", nullptr, 0},
    {"text", "00 04 4D 51 54 54", "MQTT", nullptr, 0},
    {"invalid_utf8", "00 02 C3 28", nullptr, "Topic Name is not valid UTF-8", 2},
    {"nul", "00 03 61 00 62", nullptr, "Topic Name contains U+0000", 2},
    {"surrogate", "00 03 ED A0 80", nullptr, "Topic Name is not valid UTF-8", 2},
    {"no_length", "00", nullptr, "Topic Name length: needs 2 bytes at offset 0, the packet ends at 1", 0},
    {"short_text", "00 05 61 62", nullptr, "Topic Name: needs 5 bytes at offset 2, the packet ends at 4", 2},
};

class Utf8String : public testing::TestWithParam<StringCase> {};

TEST_P(Utf8String, ReadsOrExplains) {
    const auto& c = GetParam();
    auto input = hvx_test::bytes(c.hex);
    PacketReader r(input, false);
    auto v = r.read_utf8_string("Topic Name");
    if (c.error) {
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error().message, c.error);
        EXPECT_EQ(v.error().offset, c.offset);
    } else {
        ASSERT_TRUE(v) << v.error().message;
        EXPECT_EQ(*v, c.value);
        EXPECT_EQ(r.position, 2 + std::string_view(c.value).size()) << "reads nothing past the string";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8String, testing::ValuesIn(string_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// C3 followed by 00 is not valid UTF-8, and the zero byte would be refused in a string too. Binary
// data shares the two-byte length prefix but returns the three bytes as they are.
TEST(PacketReader, BinaryDataSkipsTheTextChecks) {
    auto input = hvx_test::bytes("00 03 C3 00 28");
    PacketReader r(input, false);
    auto v = r.read_binary_data("Password");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, (std::vector<std::uint8_t>{0xC3, 0x00, 0x28}));
}

// The second constructor argument turns on the recording of rows. The row is written before the
// zero is refused, so the error can still show which bytes were read. Its range is half open:
// start 0 and end 2 cover two bytes.
TEST(PacketReader, PacketIdentifierZeroIsAProtocolErrorThatKeepsItsRow) {
    auto input = hvx_test::bytes("00 00");
    PacketReader r(input, true);
    auto e = r.read_packet_identifier();
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message, "Packet Identifier 0 is not allowed");
    EXPECT_EQ(e.error().kind, DecodeErrorKind::ProtocolError);
    ASSERT_EQ(e.error().fields.size(), 1u);
    const auto& row = e.error().fields[0];
    EXPECT_EQ(row.name, "Packet Identifier");
    EXPECT_EQ(row.encoding, "Two Byte Integer");
    EXPECT_EQ(row.value, "0");
    EXPECT_EQ(row.kind, mqtt_core::FieldKind::PacketId);
    EXPECT_EQ(row.start, 0u);
    EXPECT_EQ(row.end, 2u);
    EXPECT_TRUE(r.fields.empty()) << "the rows moved into the error";
}

TEST(PacketReader, ReasonCodeRowCarriesItsLabel) {
    auto input = hvx_test::bytes("87");
    PacketReader r(input, true);
    // The packet type 2 and the version flag choose the name put into the row, while the returned
    // value stays the bare byte.
    ASSERT_EQ(*r.read_reason_code("Reason Code", 2, true), 0x87);
    ASSERT_EQ(r.fields.size(), 1u);
    EXPECT_EQ(r.fields[0].value, "0x87 Not authorized");
    EXPECT_EQ(r.fields[0].kind, mqtt_core::FieldKind::Reason);
    EXPECT_EQ(r.fields[0].depth, 1);
}

TEST(PacketReader, SectionsAndCountNotes) {
    auto input = hvx_test::bytes("00 01 00 02");
    PacketReader r(input, true);
    auto s = r.begin_section("Payload", mqtt_core::FieldKind::Payload);
    // Moves the position by hand in place of real reads, since closing a section takes its end
    // from the current position.
    r.position = 4;
    r.end_section_count(s, 3, "topic filter");
    EXPECT_EQ(r.fields[0].value, "3 topic filters");
    EXPECT_EQ(r.fields[0].end, 4u);
    EXPECT_TRUE(r.fields[0].section);
    // Closing the same handle again overwrites the row's value, which lets one section show both
    // the plural for 3 and the singular for 1.
    r.end_section_count(s, 1, "reason code");
    EXPECT_EQ(r.fields[0].value, "1 reason code");

    // Without recording, begin_section returns no handle, and end_section must accept that empty
    // handle and add nothing. Callers can then pair the two calls without asking whether rows are
    // wanted.
    PacketReader quiet(input, false);
    EXPECT_FALSE(quiet.begin_section("Payload", mqtt_core::FieldKind::Payload));
    quiet.end_section(std::nullopt);
    EXPECT_TRUE(quiet.fields.empty());
}

TEST(DecodeError, TextNamesTheByte) {
    mqtt_core::DecodeError e{"Packet Identifier 0 is not allowed", {}, 2, DecodeErrorKind::ProtocolError};
    EXPECT_EQ(e.fmt(), "Packet Identifier 0 is not allowed (at byte 2)");
}

}  // namespace
