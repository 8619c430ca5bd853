/*
 * Covers the pieces between packet bytes and what is shown of them: hex text, the JSON guess for
 * payloads, the writer that emits bytes together with labelled rows, and the packet model's names
 * and debug text. A FieldWriter made with false produces bytes only, one made with true also
 * records a row for each field and section. Appending one writer to another joins the bytes and
 * must move the rows by the same distance.
 */
#include <mqtt_core/packet.hpp>
#include <mqtt_core/wire_field.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mqtt_core;

std::vector<std::uint8_t> of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(HexSpaced, Forms) {
    EXPECT_EQ(hex_spaced(std::vector<std::uint8_t>{0x0A, 0x1B, 0xFF}), "0A 1B FF");
    EXPECT_EQ(hex_spaced(std::vector<std::uint8_t>{0x05}), "05");
    EXPECT_EQ(hex_spaced({}), "");
}

TEST(LooksLikeJson, Cases) {
    EXPECT_TRUE(looks_like_json(of("  \n[1]")));
    EXPECT_TRUE(looks_like_json(of("{\"a\":1}")));
    EXPECT_TRUE(looks_like_json(of("\xE3\x80\x80\xC2\xA0{")));  // U+3000 and U+00A0 are white space
    // Valid JSON, yet refused: after white space the first character has to open an array or
    // object. The rest is not parsed, as the unclosed brace above shows, but all of it must be
    // UTF-8.
    EXPECT_FALSE(looks_like_json(of("1")));
    EXPECT_FALSE(looks_like_json(of("")));
    EXPECT_FALSE(looks_like_json(of(" \t ")));
    EXPECT_FALSE(looks_like_json(of("{\xFF}")));           // not UTF-8, even after the brace
    EXPECT_FALSE(looks_like_json(of("\xE2\x80\x8B{")));    // U+200B is not White_Space
}

TEST(FieldWriter, SectionsAndAppend) {
    FieldWriter quiet(false);
    // A writer that records no rows hands out no section, and end_section must accept that
    // absence, so callers need not ask which kind of writer they have.
    EXPECT_FALSE(quiet.begin_section("Payload", FieldKind::Payload));
    quiet.end_section(std::nullopt, "x");
    EXPECT_TRUE(quiet.fields().empty());

    FieldWriter outer(true);
    outer.write_u8(0x30);
    outer.push_field(0, "Packet type and flags", "Byte", "0x30", FieldKind::FixedHeader);
    FieldWriter body(true);
    // The section's row enters the list when it opens, ahead of the rows inside it, and gets its
    // end only from end_section.
    auto s = body.begin_section("Variable header", FieldKind::VariableHeader);
    // Taken before the write, because push_field makes the row run from this offset to the current
    // end of the bytes.
    const std::size_t start = body.size();
    body.write_with_length(std::string_view("a/b"));
    body.push_field(start, "Topic Name", "UTF-8 String", "\"a/b\"", FieldKind::Topic);
    body.end_section(s);
    outer.append(std::move(body));
    EXPECT_EQ(outer.bytes(), (std::vector<std::uint8_t>{0x30, 0x00, 0x03, 'a', '/', 'b'}));
    ASSERT_EQ(outer.fields().size(), 3u);
    // In the body both rows covered bytes 0 to 5, counting the two length bytes and "a/b"; the one
    // byte already in the outer writer moves them to 1 and 6.
    EXPECT_EQ(outer.fields()[1].start, 1u);
    EXPECT_EQ(outer.fields()[1].end, 6u);
    EXPECT_EQ(outer.fields()[2].start, 1u) << "rows shift by the length before the append";
    EXPECT_EQ(outer.fields()[2].end, 6u);
    outer.end_section(99);  // an index past the list changes nothing
}

TEST(HexView, ClassesAndLegend) {
    EXPECT_EQ(hex_view_class(FieldKind::FixedHeader), 1);
    EXPECT_EQ(hex_view_class(FieldKind::Reason), 6);
    EXPECT_EQ(hex_view_class(FieldKind::Payload), 0);
    // Each legend entry names the class of the kind it stands for.
    EXPECT_EQ(hex_view_legend[1].hex_class, hex_view_class(FieldKind::PacketId));
    // The legend is read by position, so reordering its entries breaks these comparisons even when
    // the classes stay the same.
    EXPECT_EQ(hex_view_legend[2].hex_class, hex_view_class(FieldKind::Topic));
    EXPECT_EQ(hex_view_legend[3].hex_class, hex_view_class(FieldKind::Properties));
}

TEST(FieldWriter, VariableByteIntegers) {
    const struct {
        std::uint32_t v;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {16383, {0xFF, 0x7F}},
                 {16384, {0x80, 0x80, 0x01}}, {268435455, {0xFF, 0xFF, 0xFF, 0x7F}}};
    // Each byte carries 7 bits, lowest group first, with the top bit set while more follow: 128 is
    // 0 + 1 × 128, hence 80 01. The rows sit on both sides of a change in length, up to
    // 268,435,455, the most four bytes can hold.
    for (const auto& c : cases) {
        FieldWriter w(false);
        w.write_variable_byte_integer(c.v);
        EXPECT_EQ(w.bytes(), c.bytes) << c.v;
    }
}

TEST(PacketModel, TypeNumbersAndNames) {
    EXPECT_EQ(packet_type(Packet{Connect{}}), 1);
    EXPECT_EQ(packet_type(Packet{PubRel{}}), 6);
    EXPECT_EQ(packet_type(Packet{Auth{}}), 15);
    EXPECT_EQ(packet_name(Packet{UnsubAck{}}), "UNSUBACK");
    EXPECT_EQ(packet_type_name(12), "PINGREQ");
    // Numbers outside 1 to 15 give an empty name, not an error.
    EXPECT_EQ(packet_type_name(0), "");
    EXPECT_EQ(packet_type_name(16), "");
}

TEST(PacketModel, DebugText) {
    EXPECT_EQ(debug_text(Packet{PingReq{}}), "PingReq");
    EXPECT_EQ(debug_text(Packet{ConnAck{false, 5, {}}}),
              "ConnAck(ConnAck { session_present: false, code: 5, props: Properties([]) })");
    // The outer name is the packet's and the inner one that of the body struct, which packets can
    // share: AUTH below prints a Disconnect body. Reason codes appear in decimal, so 0x10 reads
    // 16.
    EXPECT_EQ(debug_text(Packet{PubAck{{7, 0x10, {}}}}), "PubAck(Ack { pid: 7, reason: 16, props: Properties([]) })");
    EXPECT_EQ(debug_text(Packet{Auth{{0x18, Properties{{AuthenticationMethod{"SCRAM"}}}}}}),
              "Auth(Disconnect { reason: 24, props: Properties([AuthenticationMethod(\"SCRAM\")]) })");
    EXPECT_EQ(debug_text(Packet{Publish{false, QoS::AtLeastOnce, true, "a\"b", 3, {}, {1, 2}}}),
              "Publish(Publish { dup: false, qos: AtLeastOnce, retain: true, topic: \"a\\\"b\", pid: 3, "
              "props: Properties([]), payload: [1, 2] })");
    EXPECT_EQ(debug_text(Packet{Subscribe{1, {}, {{"a/#", {QoS::ExactlyOnce, true, false, 2}}}}}),
              "Subscribe(Subscribe { pid: 1, props: Properties([]), filters: [SubscribeFilter { filter: \"a/#\", "
              "opts: SubOptions { qos: ExactlyOnce, no_local: true, retain_as_published: false, retain_handling: 2 } "
              "}] })");
    EXPECT_EQ(debug_text(Packet{Unsubscribe{2, {}, {"x", "y"}}}),
              "Unsubscribe(Unsubscribe { pid: 2, props: Properties([]), filters: [\"x\", \"y\"] })");
}

TEST(PacketModel, DebugTextHidesThePassword) {
    Connect c;
    c.version = Version::V311;
    c.client_id = "dev";
    // An empty user name is still present and must print as Some(""), distinct from None at the
    // end of this test.
    c.username = "";
    c.password = Bytes{'s', 'e', 'c', 'r', 'e', 't'};
    c.will = Will{"last", {0x6F, 0x66, 0x66}, QoS::AtLeastOnce, true, {}};
    const std::string text = debug_text(Packet{c});
    EXPECT_EQ(text,
              "Connect(Connect { version: V311, client_id: \"dev\", clean_start: false, keep_alive: 0, "
              "props: Properties([]), will: Some(Will { topic: \"last\", payload: [111, 102, 102], qos: AtLeastOnce, "
              "retain: true, props: Properties([]) }), username: Some(\"\"), password: Some(<6 bytes hidden>) })");
    // Byte lists print in decimal, as the will's payload does, so a password shown that way would
    // contain 115, 101 for its first two letters.
    EXPECT_EQ(text.find("115, 101"), std::string::npos);
    c.password.reset();
    c.username.reset();
    EXPECT_NE(debug_text(Packet{c}).find("username: None, password: None"), std::string::npos);
}

}  // namespace
