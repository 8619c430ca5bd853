// CONNECT decoding: the version from the Protocol Level, the Connect Flags rules, the will and the
// credentials, and the rows; the password's bytes appear in no row, message or debugging text.
#include "print.hpp"

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mqtt_core;
using hvx_test::bytes;
using K = DecodeErrorKind;

// 10 RL | 00 04 "MQTT" | level | flags | keep alive 60 | ... ; "MQTT" is 4D 51 54 54.
constexpr const char* mqtt = "00 04 4D 51 54 54";

// Builds a CONNECT from hex pieces with a correct Remaining Length, so a case fails for the piece
// it varies and not for its length. The level lands at offset 8, the flags at 9, a fixed Keep
// Alive of 60 at 10 and `rest` at 12. The length is written as one byte, which is a valid
// Remaining Length up to a body of 127 bytes.
std::vector<std::uint8_t> connect_bytes(std::string_view level, std::string_view flags, std::string_view rest) {
    auto body = bytes(std::string(mqtt) + " " + std::string(level) + " " + std::string(flags) + " 00 3C " + std::string(rest));
    // The fixed header goes in front of the body (building it first and appending the body draws a
    // false -Warray-bounds from g++ 12 at -O3).
    body.insert(body.begin(), {std::uint8_t{0x10}, static_cast<std::uint8_t>(body.size())});
    return body;
}

// Annotates in all cases, because the tests below read the rows. `v` is the version handed in
// through the options; the first two tests show that the packet's own Protocol Level overrides it.
Decoded<DecodedPacket> decode(const std::vector<std::uint8_t>& b, Version v = Version::V5) {
    return decode_packet(b, DecodeOptions{std::nullopt, v, true});
}

// Finds the first row with exactly this name, or nullptr. The pointer refers into `fields`, so the
// decoded result has to outlive it.
const WireField* row(const std::vector<WireField>& fields, std::string_view name) {
    auto it = std::ranges::find(fields, std::string(name), &WireField::name);
    return it == fields.end() ? nullptr : &*it;
}

// The options say MQTT 5 and the level byte says 04: the packet wins. The body is 12 bytes (0C):
// name 6, level 1, flags 1, Keep Alive 2 and an empty client identifier of 2.
TEST(ConnectDecode, MinimalV311WhateverTheOptionsSay) {
    auto b = bytes("10 0C 00 04 4D 51 54 54 04 02 00 3C 00 00");
    auto got = decode(b, Version::V5);
    ASSERT_TRUE(got) << got.error().fmt();
    EXPECT_EQ(got->version, Version::V311);
    const auto& c = std::get<Connect>(got->packet);
    EXPECT_EQ(c, (Connect{Version::V311, "", true, 60, {}, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(row(got->fields, "Keep Alive")->value, "60 s");
    EXPECT_EQ(row(got->fields, "Client Identifier")->value, "\"\" (the server assigns one)");
    EXPECT_EQ(row(got->fields, "Protocol Level")->value, "4 (MQTT 3.1.1)");
    EXPECT_EQ(row(got->fields, "Connect Flags")->value,
              "0x02 · user 0 · password 0 · will retain 0 · will QoS 0 · will 0 · clean session 1");
}

// The reverse of the test above: the options say 3.1.1 and the level byte is 05. The additional 00
// after the Keep Alive is the empty property list, which makes the body 13 bytes (0D). Bit 1 of
// the flags is now called clean start instead of clean session.
TEST(ConnectDecode, LevelFiveReadsProperties) {
    auto got = decode(bytes("10 0D 00 04 4D 51 54 54 05 02 00 3C 00 00 00"), Version::V311);
    ASSERT_TRUE(got) << got.error().fmt();
    EXPECT_EQ(got->version, Version::V5);
    EXPECT_EQ(std::get<Connect>(got->packet).version, Version::V5);
    EXPECT_EQ(row(got->fields, "Connect Flags")->value,
              "0x02 · user 0 · password 0 · will retain 0 · will QoS 0 · will 0 · clean start 1");
}

// A packet that must be refused, with the exact sentence, class and offset expected. A wrong name
// or level is reported at the field's start (2 or 8), while a wrong flags byte, which sits at 9,
// is reported at 10, just behind it.
struct FailureCase {
    const char* name;
    std::vector<std::uint8_t> packet;
    const char* message;
    K kind;
    std::size_t offset;
};

class ConnectFailure : public testing::TestWithParam<FailureCase> {};

// The result is asserted to be a failure before error() is read. The row check works because
// decode() annotates.
TEST_P(ConnectFailure, NamesTheRule) {
    const auto& c = GetParam();
    auto got = decode(c.packet);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_EQ(got.error().kind, c.kind);
    EXPECT_EQ(got.error().offset, c.offset);
    EXPECT_FALSE(got.error().fields.empty()) << "the rows read so far travel with the error";
}

// Everything after the name is a valid 3.1.1 tail: level 04, flags 02, Keep Alive 60 and an empty
// client identifier. The name is therefore the one thing wrong, and the MQTT 3.1 sentence is
// expected although the level byte here is 4, not 3.
std::vector<std::uint8_t> with_name(std::string_view name_hex) {
    auto body = bytes(std::string(name_hex) + " 04 02 00 3C 00 00");
    // The fixed header goes in front of the body (building it first and appending the body draws a
    // false -Warray-bounds from g++ 12 at -O3).
    body.insert(body.begin(), {std::uint8_t{0x10}, static_cast<std::uint8_t>(body.size())});
    return body;
}

// The flag cases break one rule at a time: 0x08 is Will QoS 1 without the Will Flag, 0x20 is Will
// Retain without it, and 0x1C sets the Will Flag (0x04) with both QoS bits (0x18), which is QoS 3.
// The last argument turns the case name into the test's name, so names must be unique and use
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ConnectFailure,
    testing::Values(
        FailureCase{"mqisdp", with_name("00 06 4D 51 49 73 64 70"), "MQTT 3.1 (\"MQIsdp\", level 3) is not supported",
                    K::ProtocolError, 2},
        FailureCase{"other_name", with_name("00 04 4D 51 54 73"), "Protocol Name \"MQTs\" is not \"MQTT\"",
                    K::ProtocolError, 2},
        FailureCase{"level_6", connect_bytes("06", "02", "00 00"), "Protocol Level 6: Unsupported Protocol Version (0x84)",
                    K::ProtocolError, 8},
        FailureCase{"level_3", connect_bytes("03", "02", "00 00"), "Protocol Level 3: Unsupported Protocol Version (0x84)",
                    K::ProtocolError, 8},
        FailureCase{"reserved_bit", connect_bytes("04", "01", "00 00"),
                    "the reserved bit of Connect Flags is set (Malformed Packet)", K::Malformed, 10},
        FailureCase{"will_qos_without_will", connect_bytes("04", "08", "00 00"),
                    "Will QoS and Will Retain must agree with the Will Flag (Malformed Packet)", K::Malformed, 10},
        FailureCase{"will_retain_without_will", connect_bytes("04", "20", "00 00"),
                    "Will QoS and Will Retain must agree with the Will Flag (Malformed Packet)", K::Malformed, 10},
        FailureCase{"will_qos_3", connect_bytes("04", "1C", "00 00"),
                    "Will QoS and Will Retain must agree with the Will Flag (Malformed Packet)", K::Malformed, 10},
        FailureCase{"password_without_user_311", connect_bytes("04", "40", "00 00 00 01 78"),
                    "MQTT 3.1.1: a password needs a user name (Malformed Packet)", K::Malformed, 10},
        FailureCase{"v5_topic_alias_in_connect", connect_bytes("05", "02", "03 23 00 01 00 00"),
                    "Topic Alias (0x23) is not allowed in CONNECT", K::ProtocolError, 13},
        FailureCase{"extra_byte", connect_bytes("04", "02", "00 00 FF"),
                    "1 byte after the last field of CONNECT (Remaining Length 13)", K::Malformed, 14}),
    [](const auto& info) { return std::string(info.param.name); });

// The row of the offending byte is added before the decoder gives up, so it is the last one in the
// error and says itself what is wrong.
TEST(ConnectDecode, ReservedBitRowTravelsWithTheError) {
    auto got = decode(connect_bytes("04", "01", "00 00"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().fields.back().name, "Connect Flags");
    EXPECT_TRUE(got.error().fields.back().value.ends_with(" · reserved bit set (Malformed)"));
}

// The same flags as the case password_without_user_311 above, but accepted: MQTT 5 dropped the
// rule that a password needs a user name.
TEST(ConnectDecode, V5PasswordWithoutUserName) {
    // Flags 0x40, client id "", password "x".
    auto got = decode(connect_bytes("05", "40", "00 00 00 00 01 78"));
    ASSERT_TRUE(got) << got.error().fmt();
    const auto& c = std::get<Connect>(got->packet);
    // The name is absent, not an empty string; the next test has the other case.
    EXPECT_FALSE(c.username);
    EXPECT_EQ(c.password, Bytes{'x'});
}

// 0xF6 is 0x80 user + 0x40 password + 0x20 will retain + 0x10 will QoS 2 + 0x04 will + 0x02 clean
// start. The fields must follow in the order the standard fixes: client identifier, will
// properties, will topic, will payload, user name, password.
TEST(ConnectDecode, WillAndCredentials) {
    // MQTT 5, flags 0xF6: user, password, will retain, will QoS 2, will, clean start. Will Properties
    // hold a Will Delay Interval of 5; will topic "t", payload "bye", user "", password "s3cret".
    auto b = connect_bytes("05", "F6",
                           "00 00 02 61 62 "                 // properties: none; client id "ab"
                           "05 18 00 00 00 05 00 01 74 "      // Will Properties, Will Topic "t"
                           "00 03 62 79 65 00 00 "            // Will Payload "bye", User Name ""
                           "00 06 73 33 63 72 65 74");        // Password "s3cret"
    auto got = decode(b);
    ASSERT_TRUE(got) << got.error().fmt();
    const auto& c = std::get<Connect>(got->packet);
    // Stops the test here if there is no will, since the next line dereferences it.
    ASSERT_TRUE(c.will);
    EXPECT_EQ(*c.will, (Will{"t", {'b', 'y', 'e'}, QoS::ExactlyOnce, true, {{Property{WillDelayInterval{5}}}}}));
    // The user flag is set and the length is 0, so the name is present and empty.
    EXPECT_EQ(c.username, "");
    EXPECT_EQ(c.client_id, "ab");
    EXPECT_TRUE(c.clean_start);

    EXPECT_EQ(row(got->fields, "Will Payload")->value, "3 bytes · bye");
    EXPECT_EQ(row(got->fields, "Will Topic")->kind, FieldKind::Topic);
    // One property in 5 bytes: the identifier 0x18 and its four-byte value. The length byte in
    // front is not counted.
    EXPECT_EQ(row(got->fields, "Will Properties")->value, "1 · 5 bytes");
    EXPECT_EQ(row(got->fields, "User Name")->value, "\"\"");
    const WireField* password = row(got->fields, "Password");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->value, "6 bytes (hidden)");
    // Hiding concerns the text alone: the row still ends at the packet's last byte, so the hex
    // view can mark the range.
    EXPECT_EQ(password->end, b.size());

    for (const auto& f : got->fields) EXPECT_EQ(f.value.find("s3cret"), std::string::npos) << f.name;
    // The bytes could also leak as a list of decimal numbers, where the password's first two
    // characters, s and 3, would read 115, 51.
    EXPECT_EQ(debug_text(got->packet).find("115, 51"), std::string::npos) << "no password bytes in the debugging text";
    // The encoder makes rows of its own, so the decoded packet is encoded again to check those
    // too.
    auto sent = encode_packet_annotated(got->packet, Version::V5, true);
    ASSERT_TRUE(sent);
    for (const auto& f : sent->fields) EXPECT_EQ(f.value.find("s3cret"), std::string::npos) << f.name;
}

// The Remaining Length matches the bytes present, so the cut lies inside the password field.
// Client identifier (12 to 13), user name (14 to 16) and the password's length (17 to 18) put its
// first byte at 19; three bytes follow, hence the end at 22. The sentence gives counts and
// offsets, never the three bytes that were there.
TEST(ConnectDecode, CutShortPasswordNamesNoBytes) {
    auto b = connect_bytes("04", "C2", "00 00 00 01 75 00 06 73 33 63");  // password announced 6, 3 follow
    auto got = decode(b);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "Password: needs 6 bytes at offset 19, the packet ends at 22");
}

TEST(ConnectTexts, LevelAndFlags) {
    EXPECT_EQ(protocol_level_text(3), "3 (MQTT 3.1)");
    EXPECT_EQ(protocol_level_text(5), "5 (MQTT 5.0)");
    EXPECT_EQ(protocol_level_text(7), "7 (unknown)");
    EXPECT_EQ(connect_flags_text(0xC2, Version::V5),
              "0xC2 · user 1 · password 1 · will retain 0 · will QoS 0 · will 0 · clean start 1");
    // 0x2D is 0x20 will retain + 0x08 will QoS 1 + 0x04 will + 0x01, the reserved bit, which adds
    // the closing remark.
    EXPECT_EQ(connect_flags_text(0x2D, Version::V311),
              "0x2D · user 0 · password 0 · will retain 1 · will QoS 1 · will 1 · clean session 0 · reserved bit set (Malformed)");
}

}  // namespace
