// The packet decoder: the exact sentence, class and offset of every failure it names, and the packets
// and rows it builds, under each version and in any-version decoding.
#include "print.hpp"

#include <mqtt_core/decode.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace mqtt_core;
using hvx_test::bytes;
using K = DecodeErrorKind;

// Turns a hex string into bytes and runs the decoder on it under a chosen version, with rows
// unless a test switches them off. Two tables drive the parameterized suites: one pins the
// sentence, class and offset of failures, the other the version picked when none is given. The
// single tests between them check decoded packets, the short MQTT 5 forms and the row list.
// Offsets count from the packet's first byte, so changing a case's hex usually means recounting
// its offset as well.
Decoded<DecodedPacket> decode(std::string_view hex, Version v = Version::V5, bool annotate = true) {
    return decode_packet(bytes(hex), DecodeOptions{std::nullopt, v, annotate});
}

// One refused packet and the exact error it must give. The class depends on whether the announced
// bytes are there: subscribe_empty_payload and subscribe_cut_short share a sentence, but the
// second announces 6 bytes and has 2, so it is Incomplete instead of a ProtocolError. The offset
// may be the start of a field (Packet Identifier 0 at 5) or the position behind the value just
// read (options byte 0x30 at 8, reported as 9).
struct FailureCase {
    const char* name;
    const char* hex;
    Version version;
    const char* message;
    K kind;
    std::size_t offset;
};

// "MQTT" is 4D 51 54 54; "a/+/b" is 61 2F 2B 2F 62.
const FailureCase failure_cases[] = {
    {"empty", "", Version::V5, "0 bytes: an MQTT packet has at least 2 (type and Remaining Length)", K::Incomplete, 0},
    {"one_byte", "30", Version::V5, "1 byte: an MQTT packet has at least 2 (type and Remaining Length)", K::Incomplete, 0},
    {"remaining_length_cut", "30 80", Version::V5, "Remaining Length: the Variable Byte Integer runs past the end",
     K::Incomplete, 1},
    {"remaining_length_five_bytes", "30 80 80 80 80 01", Version::V5,
     "Remaining Length: a Variable Byte Integer has at most 4 bytes", K::Malformed, 1},
    {"type_0", "00 00", Version::V5, "type 0 in byte 0 (0x00) is reserved: not an MQTT control packet", K::Malformed, 0},
    {"type_0_flags", "0F 00", Version::V5, "type 0 in byte 0 (0x0F) is reserved: not an MQTT control packet",
     K::Malformed, 0},
    {"pubrel_flags", "60 02 00 01", Version::V5, "PUBREL must carry flags 0010, not 0000 (Malformed Packet)",
     K::Malformed, 0},
    {"publish_dup_qos0_before_length", "38 80", Version::V5, "DUP is 1 on a QoS 0 PUBLISH (Malformed Packet)",
     K::Malformed, 0},
    {"publish_qos3_before_length", "36 80", Version::V5, "QoS bits are 11: QoS 3 does not exist (Malformed Packet)",
     K::Malformed, 0},
    {"pingreq_with_body", "C0 01 00", Version::V5, "PINGREQ has Remaining Length 0, not 1", K::Malformed, 2},
    {"publish_pid_0", "32 05 00 01 61 00 00", Version::V311, "Packet Identifier 0 is not allowed", K::ProtocolError, 5},
    {"publish_empty_topic_311", "30 02 00 00", Version::V311, "an empty Topic Name is not allowed in MQTT 3.1.1",
     K::ProtocolError, 2},
    {"publish_empty_topic_no_alias", "30 03 00 00 00", Version::V5,
     "an empty Topic Name needs a Topic Alias (Protocol Error)", K::ProtocolError, 2},
    {"publish_topic_alias_0", "30 06 00 00 03 23 00 00", Version::V5, "Topic Alias 0 is not allowed (Protocol Error)",
     K::ProtocolError, 8},
    {"publish_wildcard", "30 07 00 05 61 2F 2B 2F 62", Version::V311,
     "Topic Name \"a/+/b\" contains a wildcard: allowed only in filters", K::ProtocolError, 2},
    {"publish_cut_short", "30 0A 00 01 61 78 78 78", Version::V311, "Remaining Length says 10 bytes, 6 follow the header",
     K::Incomplete, 8},
    {"puback_311_extra_byte", "40 03 00 01 00", Version::V311, "1 byte after the last field of PUBACK (Remaining Length 3)",
     K::Malformed, 4},
    {"connack_reserved_flags", "20 02 02 00", Version::V311, "reserved bits set in Acknowledge Flags (Malformed Packet)",
     K::Malformed, 3},
    {"subscribe_empty_payload", "82 02 00 01", Version::V311, "SUBSCRIBE without a topic filter (Protocol Error)",
     K::ProtocolError, 4},
    {"subscribe_cut_short", "82 06 00 01", Version::V311, "SUBSCRIBE without a topic filter (Protocol Error)",
     K::Incomplete, 4},
    {"subscribe_v5_no_property_length", "82 02 00 01", Version::V5,
     "Property Length: the Variable Byte Integer runs past the end", K::Malformed, 4},
    {"unsubscribe_empty_payload", "A2 03 00 01 00", Version::V5, "UNSUBSCRIBE without a topic filter (Protocol Error)",
     K::ProtocolError, 5},
    {"subscribe_retain_handling_3", "82 07 00 01 00 00 01 61 30", Version::V5,
     "Retain Handling 3 is not allowed (Protocol Error)", K::ProtocolError, 9},
    {"subscribe_reserved_v5", "82 07 00 01 00 00 01 61 40", Version::V5,
     "reserved bits set in Subscription Options (Malformed Packet)", K::Malformed, 9},
    {"subscribe_qos3", "82 07 00 01 00 00 01 61 03", Version::V5, "QoS 3 in Subscription Options (Malformed Packet)",
     K::Malformed, 9},
    {"subscribe_reserved_311", "82 06 00 01 00 01 61 04", Version::V311,
     "reserved bits set in Subscription Options (Malformed Packet)", K::Malformed, 8},
    {"subscribe_options_missing", "82 05 00 01 00 01 61", Version::V311,
     "Subscription Options: needs 1 byte at offset 7, the packet ends at 7", K::Malformed, 7},
    {"auth_311", "F0 00", Version::V311, "AUTH does not exist in MQTT 3.1.1", K::Malformed, 2},
    {"disconnect_311_body", "E0 01 00", Version::V311, "MQTT 3.1.1 DISCONNECT has Remaining Length 0", K::Malformed, 2},
    {"disconnect_v5_bad_property", "E0 03 00 01 04", Version::V5, "0x04 at offset 4 is not a v5 property identifier",
     K::Malformed, 4},
};

class DecodeFailure : public testing::TestWithParam<FailureCase> {};

// Compares the whole sentence, so a change of wording in the decoder must be made in the table
// too. The two before_length cases also fix an order: the flags in byte 0 are judged before the
// Remaining Length, whose lone 80 would otherwise give an Incomplete error.
TEST_P(DecodeFailure, NamesFieldClassAndOffset) {
    const auto& c = GetParam();
    auto got = decode(c.hex, c.version);
    // If the packet decodes after all, the message shows what it was read as.
    ASSERT_FALSE(got) << debug_text(got->packet);
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_EQ(got.error().kind, c.kind);
    EXPECT_EQ(got.error().offset, c.offset);
}

// The case name becomes part of the test's name, which GoogleTest requires to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Packets, DecodeFailure, testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The decoder reads one packet and reports what lies behind it instead of failing. A caller with
// several packets in a buffer can go on at `length`.
TEST(Decode, PingReqLengthAndTrailingBytes) {
    auto one = decode("C0 00");
    ASSERT_TRUE(one) << one.error().fmt();
    EXPECT_TRUE(std::holds_alternative<PingReq>(one->packet));
    EXPECT_EQ(one->length, 2u);
    EXPECT_EQ(one->trailing, 0u);

    // A PINGREQ followed by a PINGRESP: the second packet counts as 2 trailing bytes and is not
    // decoded.
    auto two = decode("C0 00 D0 00");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->length, 2u);
    EXPECT_EQ(two->trailing, 2u);
}

// PUBREL has to carry the flags 0010, hence 62; the table above refuses the same packet with 60.
TEST(Decode, PubRelWithItsFlags) {
    auto got = decode("62 02 00 01");
    ASSERT_TRUE(got) << got.error().fmt();
    EXPECT_EQ(std::get<PubRel>(got->packet).pid, 1);
}

// MQTT 5 lets an acknowledgement stop early. With Remaining Length 2 the reason is taken as 0 and
// the properties as empty; with 3 the reason is there and the Property Length is still left out.
TEST(Decode, V5AcksLeaveOutReasonAndProperties) {
    auto two = decode("40 02 00 01");
    ASSERT_TRUE(two);
    EXPECT_EQ(std::get<PubAck>(two->packet), (PubAck{{1, 0, {}}}));
    auto three = decode("40 03 00 01 10");
    ASSERT_TRUE(three);
    EXPECT_EQ(std::get<PubAck>(three->packet), (PubAck{{1, 0x10, {}}}));
    // Reason 0x87, then 5 bytes of properties: identifier 1F, the string length 00 02 and "no".
    auto with_props = decode("40 09 00 01 87 05 1F 00 02 6E 6F");
    ASSERT_TRUE(with_props) << with_props.error().fmt();
    EXPECT_EQ(std::get<PubAck>(with_props->packet).props.reason_string(), "no");
}

// The topic is empty (00 00), which is accepted here because the 3 bytes of properties hold Topic
// Alias 5. The case publish_empty_topic_no_alias is the same without the alias and fails. The
// decoder does not look the alias up: the topic stays empty in the packet and the row says why.
TEST(Decode, V5PublishByTopicAlias) {
    auto got = decode("30 06 00 00 03 23 00 05");
    ASSERT_TRUE(got) << got.error().fmt();
    const auto& p = std::get<Publish>(got->packet);
    EXPECT_EQ(p.topic, "");
    EXPECT_EQ(p.props.first<TopicAlias>(), 5);
    auto topic_row = std::ranges::find(got->fields, std::string("Topic Name"), &WireField::name);
    // Ends the test before a missing row would be dereferenced.
    ASSERT_NE(topic_row, got->fields.end());
    EXPECT_EQ(topic_row->value, "\"\" · the Topic Alias names it");
}

// Without a body the reason reads as 0; under MQTT 5 a body of one byte is the reason alone. The
// AUTH packet has reason 0x18 and an empty property list.
TEST(Decode, DisconnectEitherVersion) {
    auto v311 = decode("E0 00", Version::V311);
    ASSERT_TRUE(v311);
    EXPECT_EQ(std::get<Disconnect>(v311->packet).reason, 0);
    auto v5 = decode("E0 01 04");
    ASSERT_TRUE(v5);
    EXPECT_EQ(std::get<Disconnect>(v5->packet).reason, 4);
    auto auth = decode("F0 02 18 00");
    ASSERT_TRUE(auth) << auth.error().fmt();
    EXPECT_EQ(std::get<Auth>(auth->packet).reason, 0x18);
}

// The header announces 10 bytes and 6 are there: 3 for the topic "a" and 3 of payload. A PUBLISH
// payload has no length of its own and runs to the packet's end, so with the end missing no
// Payload row may claim a range. The topic was read completely and keeps its row.
TEST(Decode, CutShortPublishHasNoPayloadRows) {
    auto got = decode("30 0A 00 01 61 78 78 78", Version::V311);
    ASSERT_FALSE(got);
    EXPECT_TRUE(std::ranges::none_of(got.error().fields, [](const WireField& f) { return f.name == "Payload"; }));
    EXPECT_TRUE(std::ranges::any_of(got.error().fields, [](const WireField& f) { return f.name == "Topic Name"; }));
}

// 0x2D is 0x01 QoS 1 + 0x04 no local + 0x08 retain as published + 0x20 retain handling 2. The body
// is 2 bytes of identifier, 1 of Property Length and 4 per filter, 11 in all, so the packet ends
// at 13.
TEST(Decode, RowsOfASubscribe) {
    // MQTT 5 SUBSCRIBE, identifier 7, no properties, filters "a" (options 0x2D) and "b" (QoS 0).
    auto got = decode("82 0B 00 07 00 00 01 61 2D 00 01 62 00");
    ASSERT_TRUE(got) << got.error().fmt();
    const auto& s = std::get<Subscribe>(got->packet);
    // Must hold before filters[0] is read.
    ASSERT_EQ(s.filters.size(), 2u);
    EXPECT_EQ(s.filters[0].opts, (SubOptions{QoS::AtLeastOnce, true, true, 2}));
    const std::vector<WireField> expected{
        {"Fixed header", "", "SUBSCRIBE · flags 0010", 0, 2, true, FieldKind::FixedHeader, 0},
        {"Packet type and flags", "Byte", "0x82 = SUBSCRIBE (8) · flags 0010", 0, 1, false, FieldKind::FixedHeader, 1},
        {"Remaining Length", "Variable Byte Integer", "11 bytes", 1, 2, false, FieldKind::FixedHeader, 1},
        {"Variable header", "", "", 2, 5, true, FieldKind::VariableHeader, 0},
        {"Packet Identifier", "Two Byte Integer", "7", 2, 4, false, FieldKind::PacketId, 1},
        {"Properties", "", "none", 4, 5, true, FieldKind::Properties, 1},
        {"Property Length", "Variable Byte Integer", "0", 4, 5, false, FieldKind::Properties, 2},
        {"Payload", "", "2 topic filters", 5, 13, true, FieldKind::Payload, 0},
        {"Topic Filter", "UTF-8 String", "\"a\"", 5, 8, false, FieldKind::Topic, 1},
        {"Subscription Options", "Byte", "0x2D · QoS 1 · no local 1 · retain as published 1 · retain handling 2", 8, 9,
         false, FieldKind::VariableHeader, 1},
        {"Topic Filter", "UTF-8 String", "\"b\"", 9, 12, false, FieldKind::Topic, 1},
        {"Subscription Options", "Byte", "0x00 · QoS 0 · no local 0 · retain as published 0 · retain handling 0", 12,
         13, false, FieldKind::VariableHeader, 1},
    };
    // WireField's equality covers its members one by one, so a row fails on its text, range, kind
    // or depth alike, and the order of rows counts too. A section row spans the rows below it that
    // are deeper, such as Payload from 5 to 13.
    EXPECT_EQ(got->fields, expected);
}

// Rows are left out of errors as well as of results; the second packet fails on Retain Handling 3.
TEST(Decode, NotAnnotatingBuildsNoRows) {
    auto got = decode("82 0B 00 07 00 00 01 61 2D 00 01 62 00", Version::V5, false);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->fields.empty());
    auto failed = decode("82 07 00 01 00 00 01 61 30", Version::V5, false);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().fields.empty());
}

TEST(Decode, RemainingLengthRowNamesItsEncodingSize) {
    // A 200-byte PUBLISH body: Remaining Length C8 01.
    std::string hex = "30 C8 01 00 01 61";
    // The topic "a" takes 3 bytes, so 197 payload bytes fill the body up to 200. 200 is 1 * 128 +
    // 72, and 72 with the continuation bit is C8, followed by 01.
    for (int i = 0; i < 197; ++i) hex += " 78";
    auto got = decode(hex, Version::V311);
    ASSERT_TRUE(got) << got.error().fmt();
    // Row 0 is the Fixed header section, row 1 the first byte and row 2 the Remaining Length. Its
    // two bytes are 1 and 2, so the exclusive end is 3.
    EXPECT_EQ(got->fields[2].value, "200 bytes · 2-byte encoding");
    EXPECT_EQ(got->fields[2].end, 3u);
}

// `version` is the reading the decoder must choose; it is not passed in. The two last members are
// checked just for the cases that set them.
struct AnyVersionCase {
    const char* name;
    const char* hex;
    Version version;
    std::optional<std::vector<std::uint8_t>> suback_codes;  // checked when given
    const char* last_row = nullptr;                         // the value of the last row, when given
};

// The bytes of puback are valid under both versions, and MQTT 5 is expected. The plain unsuback
// goes the other way: MQTT 5 wants a Property Length after the identifier, and the packet ends
// there.
const AnyVersionCase any_version_cases[] = {
    {"puback", "40 02 00 01", Version::V5, std::nullopt},
    // Under MQTT 5 the code byte 01 is a Property Length running past the packet.
    {"suback_code_1", "90 03 00 01 01", Version::V311, std::vector<std::uint8_t>{1}},
    // Under MQTT 5 the 00 would be an empty property list and leave no code at all; a SUBACK has one
    // code per filter, so the MQTT 3.1.1 reading (one code 0) is the valid one.
    {"suback_code_0", "90 03 00 01 00", Version::V311, std::vector<std::uint8_t>{0}, "0x00 Success, maximum QoS 0"},
    {"unsuback", "B0 02 00 01", Version::V311, std::nullopt},
    // When the MQTT 3.1.1 reading fails too, the MQTT 5 one is all there is.
    {"unsuback_v5_only", "B0 03 00 01 00", Version::V5, std::nullopt},
    {"suback_with_properties", "90 04 00 01 00 80", Version::V5, std::vector<std::uint8_t>{0x80}},
};

class AnyVersion : public testing::TestWithParam<AnyVersionCase> {};

TEST_P(AnyVersion, ChoosesTheValidReading) {
    const auto& c = GetParam();
    auto got = decode_packet_any_version(bytes(c.hex));
    ASSERT_TRUE(got) << got.error().fmt();
    EXPECT_EQ(got->version, c.version);
    if (c.suback_codes) {
        // std::get throws when the packet is not a SUBACK, so codes belong in the SUBACK cases of
        // the table.
        EXPECT_EQ(std::get<SubAck>(got->packet).codes, *c.suback_codes);
    }
    // For suback_code_0 the last row shows that the final 00 was explained as a return code and
    // not as a Property Length.
    if (c.last_row) {
        EXPECT_EQ(got->fields.back().value, c.last_row);
    }
}

INSTANTIATE_TEST_SUITE_P(Packets, AnyVersion, testing::ValuesIn(any_version_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Type 0 is reserved in both versions, so the second reading cannot rescue the packet and an error
// has to come back.
TEST(AnyVersionFailure, NeitherReadingHolds) {
    auto bad = decode_packet_any_version(bytes("00 00"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, K::Malformed);
}

// MQTT 3.1.1 has nothing but the QoS in this byte, so the text is the QoS alone. Under MQTT 5,
// 0x26 is QoS 2 (0x02) + no local (0x04) + retain handling 2 (0x20), and retain as published
// (0x08) is clear.
TEST(SubscriptionOptionsText, BothVersions) {
    EXPECT_EQ(subscription_options_text(0x01, Version::V311), "QoS 1");
    EXPECT_EQ(subscription_options_text(0x26, Version::V5),
              "0x26 · QoS 2 · no local 1 · retain as published 0 · retain handling 2");
}

}  // namespace
