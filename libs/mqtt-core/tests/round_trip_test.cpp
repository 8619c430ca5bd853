// Encode then decode, for every packet type in both versions: the decoder gives back the packet the
// encoder was given, and the annotated encoder explains the bytes with exactly the decoder's rows.
#include <mqtt_core_testing/pb_builder.hpp>
#include "print.hpp"

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core;

// The version goes to both the encoder and the decoder. The packet is compared whole after
// decoding, so it may hold only what its version can carry on the wire: a 3.1.1 row with
// properties, for example, could not come back equal.
struct RoundTrip {
    const char* name;
    Version version;
    Packet packet;
};

Bytes text_bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Builds a protobuf payload with two nested messages, which are finished first because the outer
// message takes them as complete parts. The same bytes serve as a Will payload and as a publish
// payload in both versions.
Bytes sparkplug_birth() {
    pb_test::Pb metric;
    metric.str(1, "bdSeq").u(4, 4).u(11, 3);
    pb_test::Pb temp;
    temp.str(1, "temp").u(2, 7).u(4, 3).u(10, 0xFFFFFFFF);
    pb_test::Pb p;
    p.u(1, 1700000000000).msg(2, metric).msg(2, temp).u(3, 0);
    return p.bytes;
}

// Must stay above the case table, which copies it during static initialization, and that runs in
// order of definition within a file. The two subscription identifiers and the two user properties
// with the key "a" must both survive decoding. The identifiers also differ in size: 300 is 2 * 128
// + 44 and takes two bytes, 7 takes one.
const Properties publish_props{{MessageExpiryInterval{60}, ContentType{"application/json"}, ResponseTopic{"r/1"},
                                CorrelationData{{1, 2}}, SubscriptionIdentifier{300}, SubscriptionIdentifier{7},
                                UserProperty{{"a", "b"}}, UserProperty{{"a", "c"}}, PayloadFormatIndicator{1}}};

// Names become test names, so they must be unique and use just letters, digits and underscores.
// QoS 0 publishes keep packet identifier 0, because the wire has no identifier for them, and the
// higher levels need a nonzero one. An empty Bytes as password means present but empty, while {}
// leaves it out. Acknowledgements cover the short form, with success and no properties, as well as
// success with properties, where the code cannot be left out. The broken Sparkplug payload must
// still travel as a valid publish, since MQTT does not restrict payload content.
const RoundTrip cases[] = {
    // MQTT 5
    {"v5_connect_full", Version::V5,
     Connect{Version::V5, "client-1", true, 30,
             {{SessionExpiryInterval{0xFFFFFFFF}, ReceiveMaximum{10}, MaximumPacketSize{1'048'576},
               TopicAliasMaximum{5}, RequestProblemInformation{0}, AuthenticationMethod{"SCRAM"},
               AuthenticationData{{9, 9}}, UserProperty{{"site", "north"}}}},
             Will{"spBv1.0/g/NDEATH/e", sparkplug_birth(), QoS::AtLeastOnce, true,
                  {{WillDelayInterval{5}, ContentType{"application/x-protobuf"}}}},
             "operator", Bytes{'s', 'e', 'c', 'r', 'e', 't'}}},
    {"v5_connect_minimal", Version::V5, Connect{Version::V5, "", false, 0, {}, {}, {}, {}}},
    {"v5_connect_password_only", Version::V5, Connect{Version::V5, "x", false, 0, {}, {}, {}, Bytes{}}},
    {"v5_connack", Version::V5,
     ConnAck{true, 0x00, {{AssignedClientIdentifier{"auto-1"}, ServerKeepAlive{20}, RetainAvailable{1},
                           MaximumQos{1}, WildcardSubscriptionAvailable{0}, SharedSubscriptionAvailable{1},
                           SubscriptionIdentifierAvailable{1}, ResponseInformation{"resp"}, ServerReference{"s2"}}}}},
    {"v5_connack_refused", Version::V5, ConnAck{false, 0x87, {{ReasonString{"not you"}}}}},
    {"v5_publish_qos0_json", Version::V5,
     Publish{false, QoS::AtMostOnce, false, "plant/t", 0, {}, text_bytes(" {\"v\":\n 21.5} ")}},
    {"v5_publish_qos1_props", Version::V5,
     Publish{false, QoS::AtLeastOnce, false, "plant/t", 1, publish_props, text_bytes("21.5")}},
    {"v5_publish_qos2_dup_retain", Version::V5,
     Publish{true, QoS::ExactlyOnce, true, "plant/t", 65535, {}, Bytes{0xFF, 0x00, 0x80}}},
    {"v5_publish_by_alias", Version::V5, Publish{false, QoS::AtMostOnce, false, "", 0, {{TopicAlias{3}}}, Bytes{1}}},
    {"v5_publish_sparkplug", Version::V5,
     Publish{false, QoS::AtMostOnce, false, "spBv1.0/g/NBIRTH/e", 0, {}, sparkplug_birth()}},
    {"v5_publish_sparkplug_broken", Version::V5,
     Publish{false, QoS::AtMostOnce, false, "spBv1.0/g/DDATA/e/d", 0, {}, Bytes{0x12, 0x0A, 0x0A}}},
    {"v5_publish_empty_retained", Version::V5, Publish{false, QoS::AtLeastOnce, true, "a", 2, {}, {}}},
    {"v5_puback", Version::V5, PubAck{{1, 0, {}}}},
    {"v5_puback_reason", Version::V5, PubAck{{2, 0x10, {}}}},
    {"v5_pubrec_props", Version::V5, PubRec{{3, 0x80, {{ReasonString{"quota"}, UserProperty{{"k", "v"}}}}}}},
    {"v5_pubrel", Version::V5, PubRel{{4, 0x92, {}}}},
    {"v5_pubcomp_success_with_props", Version::V5, PubComp{{5, 0, {{ReasonString{"fine"}}}}}},
    {"v5_subscribe", Version::V5,
     Subscribe{10, {{SubscriptionIdentifier{268'435'455}, UserProperty{{"x", "y"}}}},
               {{"a/+/c", {QoS::ExactlyOnce, true, false, 1}},
                {"$share/g/#", {QoS::AtMostOnce, false, true, 2}},
                {"spBv1.0/#", {}}}}},
    {"v5_suback", Version::V5, SubAck{10, {{ReasonString{"partly"}}}, {0x02, 0x00, 0x97}}},
    {"v5_unsubscribe", Version::V5, Unsubscribe{11, {{UserProperty{{"x", "y"}}}}, {"a/+/c", "#"}}},
    {"v5_unsuback", Version::V5, UnsubAck{11, {}, {0x00, 0x11}}},
    {"v5_pingreq", Version::V5, PingReq{}},
    {"v5_pingresp", Version::V5, PingResp{}},
    {"v5_disconnect", Version::V5, Disconnect{}},
    {"v5_disconnect_reason", Version::V5, Disconnect{0x8E, {}}},
    {"v5_disconnect_props", Version::V5,
     Disconnect{0x00, {{SessionExpiryInterval{0}, ReasonString{"bye"}, ServerReference{"other"}}}}},
    {"v5_auth", Version::V5, Auth{{0x18, {{AuthenticationMethod{"SCRAM"}, AuthenticationData{{1, 2, 3}}}}}}},
    {"v5_auth_success", Version::V5, Auth{}},
    // MQTT 3.1.1
    {"v311_connect_full", Version::V311,
     Connect{Version::V311, "client-1", false, 65535, {},
             Will{"status", text_bytes("offline"), QoS::ExactlyOnce, false, {}}, "", Bytes{'p', 'w'}}},
    {"v311_connect_minimal", Version::V311, Connect{Version::V311, "", true, 60, {}, {}, {}, {}}},
    {"v311_connack", Version::V311, ConnAck{true, 0, {}}},
    {"v311_connack_refused", Version::V311, ConnAck{false, 5, {}}},
    {"v311_publish_qos0", Version::V311, Publish{false, QoS::AtMostOnce, false, "a/b", 0, {}, text_bytes("hello")}},
    {"v311_publish_qos1", Version::V311, Publish{true, QoS::AtLeastOnce, true, "a/b", 9, {}, {}}},
    {"v311_publish_qos2_sparkplug", Version::V311,
     Publish{false, QoS::ExactlyOnce, false, "spBv1.0/g/NBIRTH/e", 1, {}, sparkplug_birth()}},
    {"v311_puback", Version::V311, PubAck{{1, 0, {}}}},
    {"v311_pubrec", Version::V311, PubRec{{2, 0, {}}}},
    {"v311_pubrel", Version::V311, PubRel{{3, 0, {}}}},
    {"v311_pubcomp", Version::V311, PubComp{{4, 0, {}}}},
    {"v311_subscribe", Version::V311,
     Subscribe{5, {}, {{"a/#", {QoS::AtLeastOnce, false, false, 0}}, {"b", {QoS::ExactlyOnce, false, false, 0}}}}},
    {"v311_suback", Version::V311, SubAck{5, {}, {0x01, 0x80}}},
    {"v311_unsubscribe", Version::V311, Unsubscribe{6, {}, {"a/#"}}},
    {"v311_unsuback", Version::V311, UnsubAck{6, {}, {}}},
    {"v311_pingreq", Version::V311, PingReq{}},
    {"v311_pingresp", Version::V311, PingResp{}},
    {"v311_disconnect", Version::V311, Disconnect{}},
};

class EncodeDecode : public testing::TestWithParam<RoundTrip> {};

// Encodes the packet twice, with and without rows, then decodes the annotated bytes and compares
// packet, lengths and rows. The rows are computed on two separate paths, so a change to a field's
// name, range or text in just one of them fails here.
TEST_P(EncodeDecode, SamePacketAndRows) {
    const auto& c = GetParam();
    auto sent = encode_packet_annotated(c.packet, c.version, true);
    ASSERT_TRUE(sent) << sent.error().fmt();
    auto plain = encode_packet(c.packet, c.version);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, sent->bytes) << "annotating changes no byte";

    // The version has to be supplied because, apart from CONNECT, packets do not state it in their
    // bytes.
    auto got = decode_packet(sent->bytes, DecodeOptions{std::nullopt, c.version, true});
    ASSERT_TRUE(got) << got.error().fmt();
    EXPECT_EQ(got->packet, c.packet) << debug_text(got->packet) << "\n" << debug_text(c.packet);
    EXPECT_EQ(got->version, c.version);
    // The length must cover the whole buffer and trailing must be zero: together they show that
    // the decoder neither stopped early nor expected more.
    EXPECT_EQ(got->length, sent->bytes.size());
    EXPECT_EQ(got->trailing, 0u);
    // Stops the test on a mismatch, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(got->fields.size(), sent->fields.size());
    for (std::size_t i = 0; i < got->fields.size(); ++i) {
        const auto& d = got->fields[i];
        const auto& e = sent->fields[i];
        EXPECT_EQ(d, e) << i << ": decoded " << d.name << " [" << d.start << ", " << d.end << ") " << d.value
                        << " | encoded " << e.name << " [" << e.start << ", " << e.end << ") " << e.value;
    }

    // Rows come in byte order and stay inside the packet; sections span the rows under them.
    std::size_t last_start = 0;
    for (const auto& f : sent->fields) {
        // Equal starts are allowed because a section begins at the same byte as the first row
        // under it. For the same reason only starts are ordered: a section's end lies beyond the
        // starts of its later rows.
        EXPECT_GE(f.start, last_start) << f.name;
        // Start and end may be equal, which leaves room for rows that cover no bytes.
        EXPECT_LE(f.start, f.end) << f.name;
        EXPECT_LE(f.end, sent->bytes.size()) << f.name;
        last_start = f.start;
    }
}

TEST_P(EncodeDecode, EveryCutShortPrefixIsIncomplete) {
    // A stream reader waits for more bytes on Incomplete: no prefix of a valid packet may read as
    // Malformed or as a Protocol Error, nor as a complete packet.
    const auto& c = GetParam();
    const auto bytes = encode_packet(c.packet, c.version).value();
    // Begins with empty input and stops one byte before the full length, as the full packet would
    // decode. A two-byte PINGREQ is therefore tried with 0 bytes and with 1.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        auto got = decode_packet(prefix, DecodeOptions{std::nullopt, c.version, true});
        ASSERT_FALSE(got) << n << " bytes";
        EXPECT_EQ(got.error().kind, DecodeErrorKind::Incomplete) << n << " bytes: " << got.error().fmt();
        // The offset may equal n, which is the position of the first byte that has not arrived.
        EXPECT_LE(got.error().offset, n);
        // Rows gathered before the shortage travel in the error. They must end inside the prefix
        // even when a length already read announces more, so a viewer can mark them on the bytes
        // at hand.
        for (const auto& f : got.error().fields) EXPECT_LE(f.end, n) << f.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, EncodeDecode, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the case table itself: a packet type without a row would otherwise go untested without
// any failure.
TEST(EncodeDecode, EveryTypeInBothVersions) {
    // The first index is the version, 0 for 3.1.1 and 1 for MQTT 5. The second is the packet's
    // variant index, which is the type number minus one: CONNECT, type 1, is at 0 and AUTH, type
    // 15, at 14. The alternatives must therefore stay in type order, and another one would need a
    // larger array, or the write below would run past its end.
    bool seen[2][15] = {};
    for (const auto& c : cases) seen[c.version == Version::V5][c.packet.index()] = true;
    for (std::size_t t = 0; t < 15; ++t) {
        EXPECT_TRUE(seen[1][t]) << "MQTT 5 " << packet_type_name(static_cast<std::uint8_t>(t + 1));
        if (t == 14) continue;  // AUTH belongs to MQTT 5 alone
        EXPECT_TRUE(seen[0][t]) << "MQTT 3.1.1 " << packet_type_name(static_cast<std::uint8_t>(t + 1));
    }
}

}  // namespace
