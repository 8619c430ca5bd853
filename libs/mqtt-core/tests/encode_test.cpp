// The packet encoder: exact bytes of the standard's forms, the length limits, and the rows of the
// annotated form.
#include "print.hpp"

#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core;
using hvx_test::bytes;

// Encodes a packet and hands back its bytes; a failure is recorded against the running test and
// gives an empty vector, because GoogleTest's ASSERT macros cannot be used in a function that
// returns a value. A table of packets and hex strings pins the plain form, and the tests after it
// pin the rows of the annotated form and the size limits. Tests that expect an error call the
// encoder directly, since this helper would count the error as a test failure.
std::vector<std::uint8_t> encode(const Packet& p, Version v) {
    auto got = encode_packet(p, v);
    EXPECT_TRUE(got) << got.error().fmt();
    return got ? *got : std::vector<std::uint8_t>{};
}

// `version` is the argument given to the encoder. The two CONNECT cases pass the opposite of the
// version inside the packet, and the bytes follow the packet.
struct BytesCase {
    const char* name;
    Packet packet;
    Version version;
    const char* hex;
};

// Several cases fill in members the chosen form has no place for, and these must vanish without an
// error: the reason of a 3.1.1 DISCONNECT, the identifier 77 of a QoS 0 PUBLISH, the codes of a
// 3.1.1 UNSUBACK. The same subscription ends in 01 under 3.1.1 and in 2D under MQTT 5, which adds
// 0x04, 0x08 and 0x20 for the options. An MQTT 5 PUBACK omits reason 0, unless properties follow
// and it has to hold its place.
const BytesCase bytes_cases[] = {
    {"pingreq", PingReq{}, Version::V5, "C0 00"},
    {"pingresp", PingResp{}, Version::V311, "D0 00"},
    {"disconnect_v5_normal", Disconnect{}, Version::V5, "E0 00"},
    {"disconnect_v5_with_will", Disconnect{0x04, {}}, Version::V5, "E0 01 04"},
    {"disconnect_311_drops_reason", Disconnect{0x04, {}}, Version::V311, "E0 00"},
    {"auth_311_header_alone", Auth{{0x18, {}}}, Version::V311, "F0 00"},
    {"puback_v5_success", PubAck{{1, 0, {}}}, Version::V5, "40 02 00 01"},
    {"puback_v5_reason", PubAck{{1, 0x10, {}}}, Version::V5, "40 03 00 01 10"},
    {"puback_v5_success_with_props", PubAck{{1, 0, {{ReasonString{"ok"}}}}}, Version::V5,
     "40 09 00 01 00 05 1F 00 02 6F 6B"},
    {"pubrel_311", PubRel{{9, 0x92, {}}}, Version::V311, "62 02 00 09"},
    {"connect_311_minimal", Connect{Version::V311, "", true, 60, {}, {}, {}, {}}, Version::V5,
     "10 0C 00 04 4D 51 54 54 04 02 00 3C 00 00"},
    {"connect_v5_minimal", Connect{Version::V5, "", true, 60, {}, {}, {}, {}}, Version::V311,
     "10 0D 00 04 4D 51 54 54 05 02 00 3C 00 00 00"},
    {"subscribe_311", Subscribe{1, {}, {{"a/b", {QoS::AtLeastOnce, true, true, 2}}}}, Version::V311,
     "82 08 00 01 00 03 61 2F 62 01"},
    {"subscribe_v5_options", Subscribe{1, {}, {{"a/b", {QoS::AtLeastOnce, true, true, 2}}}}, Version::V5,
     "82 09 00 01 00 00 03 61 2F 62 2D"},
    {"publish_qos0_ignores_pid", Publish{false, QoS::AtMostOnce, false, "a", 77, {}, {'x'}}, Version::V311,
     "30 04 00 01 61 78"},
    {"publish_qos1_retain", Publish{false, QoS::AtLeastOnce, true, "a", 5, {}, {}}, Version::V5,
     "33 06 00 01 61 00 05 00"},
    {"unsuback_311_without_codes", UnsubAck{3, {}, {0x00, 0x11}}, Version::V311, "B0 02 00 03"},
    {"unsuback_v5", UnsubAck{3, {}, {0x00, 0x11}}, Version::V5, "B0 05 00 03 00 00 11"},
    {"suback_311", SubAck{3, {}, {0x01, 0x80}}, Version::V311, "90 04 00 03 01 80"},
    {"connack_311", ConnAck{true, 5, {}}, Version::V311, "20 02 01 05"},
    {"connack_v5", ConnAck{false, 0x87, {}}, Version::V5, "20 03 00 87 00"},
};

class EncodeBytes : public testing::TestWithParam<BytesCase> {};

// If encoding fails, the helper reports the error and this comparison then fails too, against an
// empty vector.
TEST_P(EncodeBytes, StandardForm) {
    const auto& c = GetParam();
    EXPECT_EQ(hvx_test::bytes(c.hex), encode(c.packet, c.version));
}

INSTANTIATE_TEST_SUITE_P(Packets, EncodeBytes, testing::ValuesIn(bytes_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The variable header ends at 12, where the payload section starts, so the sections cover the 14
// bytes without a gap. The Client Identifier lies under Payload but keeps the VariableHeader kind,
// which gives it a colour in the hex view.
TEST(Encode, ConnectRowsOfTheMinimalForm) {
    auto got = encode_packet_annotated(Connect{Version::V311, "", true, 60, {}, {}, {}, {}}, Version::V311, true);
    ASSERT_TRUE(got);
    const std::vector<WireField> expected{
        {"Fixed header", "", "CONNECT · flags 0000", 0, 2, true, FieldKind::FixedHeader, 0},
        {"Packet type and flags", "Byte", "0x10 = CONNECT (1) · flags 0000", 0, 1, false, FieldKind::FixedHeader, 1},
        {"Remaining Length", "Variable Byte Integer", "12 bytes", 1, 2, false, FieldKind::FixedHeader, 1},
        {"Variable header", "", "", 2, 12, true, FieldKind::VariableHeader, 0},
        {"Protocol Name", "UTF-8 String", "\"MQTT\"", 2, 8, false, FieldKind::VariableHeader, 1},
        {"Protocol Level", "Byte", "4 (MQTT 3.1.1)", 8, 9, false, FieldKind::VariableHeader, 1},
        {"Connect Flags", "Byte", "0x02 · user 0 · password 0 · will retain 0 · will QoS 0 · will 0 · clean session 1",
         9, 10, false, FieldKind::VariableHeader, 1},
        {"Keep Alive", "Two Byte Integer", "60 s", 10, 12, false, FieldKind::VariableHeader, 1},
        {"Payload", "", "", 12, 14, true, FieldKind::Payload, 0},
        {"Client Identifier", "UTF-8 String", "\"\" (the server assigns one)", 12, 14, false, FieldKind::VariableHeader, 1},
    };
    EXPECT_EQ(got->fields, expected);
}

// Row 0 is the section and row 1 the first byte. Most packet types show their flags as four bits,
// but for PUBLISH they carry meaning and are spelled out: 0x33 is type 3 with QoS 1 (0x02) and
// RETAIN (0x01).
TEST(Encode, FirstByteRows) {
    auto sub = encode_packet_annotated(Subscribe{1, {}, {{"a/b", {}}}}, Version::V311, true);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->fields[1].value, "0x82 = SUBSCRIBE (8) · flags 0010");
    EXPECT_EQ(sub->fields[0].value, "SUBSCRIBE · flags 0010");
    auto pub = encode_packet_annotated(Publish{false, QoS::AtLeastOnce, true, "a", 5, {}, {}}, Version::V311, true);
    ASSERT_TRUE(pub);
    EXPECT_EQ(pub->fields[1].value, "0x33 = PUBLISH (3) · DUP 0 · QoS 1 · RETAIN 1");
}

TEST(Encode, PlainFormBuildsNoRows) {
    auto got = encode_packet_annotated(Subscribe{1, {}, {{"a/b", {}}}}, Version::V5, false);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->fields.empty());
}

// A PUBLISH whose body is exactly `body` bytes long: a one-byte topic and no identifier (MQTT 3.1.1).
Publish publish_with_body(std::size_t body) { return Publish{false, QoS::AtMostOnce, false, "t", 0, {}, Bytes(body - 3, 'x')}; }

// The bodies lie on the borders where the encoding grows: 7 bits reach 127 and 14 bits reach
// 16,383. The row names the encoding size from two bytes on.
TEST(Encode, RemainingLengthEncodings) {
    struct Case {
        std::size_t body;
        std::vector<std::uint8_t> length;
        const char* row;
    } cases[] = {
        {127, {0x7F}, "127 bytes"},
        {128, {0x80, 0x01}, "128 bytes · 2-byte encoding"},
        {16'383, {0xFF, 0x7F}, "16383 bytes · 2-byte encoding"},
        {16'384, {0x80, 0x80, 0x01}, "16384 bytes · 3-byte encoding"},
        {2'097'152, {0x80, 0x80, 0x80, 0x01}, "2097152 bytes · 4-byte encoding"},
    };
    for (const auto& c : cases) {
        auto got = encode_packet_annotated(publish_with_body(c.body), Version::V311, true);
        ASSERT_TRUE(got);
        // Byte 0 holds the type and flags, so the length starts at index 1.
        EXPECT_EQ(std::vector<std::uint8_t>(got->bytes.begin() + 1, got->bytes.begin() + 1 + c.length.size()), c.length);
        EXPECT_EQ(got->fields[2].value, c.row);
        EXPECT_EQ(got->fields[0].end, 1 + c.length.size()) << "the fixed header ends where the Remaining Length does";
        EXPECT_EQ(got->bytes.size(), 1 + c.length.size() + c.body);
    }
}

// 268,435,456 is 128 to the fourth power, one more than four 7-bit groups can hold. The test
// really allocates a payload of about 256 MiB, and the error reports the size of the body without
// the fixed header.
TEST(Encode, BodyTooLargeForRemainingLength) {
    auto got = encode_packet(publish_with_body(268'435'456), Version::V311);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), EncodeError::packet_too_large(268'435'456));
    EXPECT_EQ(got.error().fmt(),
              "the packet would be 268435456 bytes after the fixed header: Remaining Length holds at most 268,435,455");
}

// A string's length is written in two bytes, so 65,535 is the longest that fits and 65,536 must be
// refused.
TEST(Encode, StringLimits) {
    auto ok = encode_packet(Publish{false, QoS::AtMostOnce, false, std::string(65'535, 'a'), 0, {}, {}}, Version::V311);
    ASSERT_TRUE(ok);
    // First byte 1, Remaining Length 3 (the body of 65,537 is above 16,383), topic length 2, then
    // the topic itself.
    EXPECT_EQ(ok->size(), 1 + 3 + 2 + 65'535u);

    // One packet with a single field over the limit, and the name the error must give for it.
    // Strings inside properties share the general name "a property string".
    struct Case {
        Packet packet;
        const char* name;
    } cases[] = {
        {Publish{false, QoS::AtMostOnce, false, std::string(65'536, 'a'), 0, {}, {}}, "Topic Name"},
        {Subscribe{1, {}, {{std::string(70'000, 'a'), {}}}}, "Topic Filter"},
        {Unsubscribe{1, {}, {std::string(65'536, 'a')}}, "Topic Filter"},
        {Connect{Version::V5, std::string(65'536, 'c'), false, 0, {}, {}, {}, {}}, "Client Identifier"},
        {Connect{Version::V5, "", false, 0, {}, Will{std::string(65'536, 't'), {}, {}, false, {}}, {}, {}}, "Will Topic"},
        {Connect{Version::V5, "", false, 0, {}, Will{"t", Bytes(65'536), {}, false, {}}, {}, {}}, "Will Payload"},
        {Connect{Version::V311, "", false, 0, {}, {}, std::string(65'536, 'u'), {}}, "User Name"},
        {Connect{Version::V311, "", false, 0, {}, {}, "u", Bytes(65'536)}, "Password"},
        {Publish{false, QoS::AtMostOnce, false, "a", 0, {{ContentType{std::string(65'536, 'c')}}}, {}},
         "a property string"},
    };
    for (const auto& c : cases) {
        // The version argument is the same throughout; the CONNECT cases still encode under the
        // version they hold.
        auto got = encode_packet(c.packet, Version::V5);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().kind, EncodeError::Kind::TooLong);
        EXPECT_EQ(got.error().name, c.name);
    }
    // A Subscription Identifier is a Variable Byte Integer, so its limit is 268,435,455. One more
    // is refused as a value that is too large, with the property's name.
    auto vbi = encode_packet(Publish{false, QoS::AtMostOnce, false, "a", 0, {{SubscriptionIdentifier{268'435'456}}}, {}},
                             Version::V5);
    ASSERT_FALSE(vbi);
    EXPECT_EQ(vbi.error(), EncodeError::value_too_large("Subscription Identifier"));
}

TEST(Encode, ConnectIgnoresTheVersionArgument) {
    const Connect c{Version::V5, "id", true, 30, {{SessionExpiryInterval{60}}}, Will{"w", {'1'}, QoS::AtLeastOnce, true, {}},
                    "user", Bytes{'p'}};
    // Compares two encodings of one packet, so it holds whatever the exact bytes are; the table
    // above pins those for the minimal forms.
    EXPECT_EQ(encode(c, Version::V311), encode(c, Version::V5));
    // MQTT 3.1.1 writes a password without a user name as it is told; the decoder refuses it.
    const Connect no_user{Version::V311, "id", false, 0, {}, {}, {}, Bytes{'p'}};
    // Index 9 is the flags byte: first byte, one byte of Remaining Length, six of name and one of
    // level come before it. 0x40 is the password bit alone.
    EXPECT_EQ(encode(no_user, Version::V311)[9], 0x40);
}

// The payload is read as Sparkplug B under this topic. Its first byte 0x18 is 3 << 3 | 0, field 3
// as a varint, and the second is the value 5.
TEST(Encode, SparkplugPayloadRowsUnderThePublish) {
    // NDATA with a payload holding seq 5 (18 05).
    Publish p{false, QoS::AtMostOnce, false, "spBv1.0/g/NDATA/e", 0, {}, {0x18, 0x05}};
    auto got = encode_packet_annotated(p, Version::V311, true);
    ASSERT_TRUE(got);
    // The payload is the last 2 bytes of the packet. Its rows count from the packet's first byte,
    // not from the start of the payload.
    const std::size_t payload_at = got->bytes.size() - 2;
    // The payload holds one field and so gives one row, which leaves its section second from the
    // end.
    const WireField& section = got->fields[got->fields.size() - 2];
    EXPECT_EQ(section, (WireField{"Payload", "", "Sparkplug B protobuf · 2 bytes", payload_at, payload_at + 2, true,
                                  FieldKind::Payload, 0}));
    EXPECT_EQ(got->fields.back(),
              (WireField{"seq", "3 · varint", "5", payload_at, payload_at + 2, false, FieldKind::PacketId, 1}));
}

}  // namespace
