// The decoder page's detection and breakdown on the plug-in's own samples and on bytes that are no
// packet: every sample is claimed by the decoder of its kind, broken or cut bytes by none, and
// whatever is claimed also decodes without a problem.
#include <mqtt_ui/decoder/breakdown.hpp>
#include <mqtt_ui/proto/decoder_samples.hpp>

#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/wire_field.hpp>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

namespace decoder = mqtt_ui::decoder;
using Bytes = std::vector<std::uint8_t>;

// Holds detection and decoding against each other on good samples, on bytes broken by hand and on
// random ones. detect names the decoder that claims the bytes, or none. decode reads with the
// decoder it is given and reports fields, notes, hints, leftover bytes and where it failed. Bytes
// that are claimed must decode without an error, while decode may also be asked about bytes that
// nobody claims. This lookup marks the test as failed for an unknown id and returns empty bytes,
// so the test carries on.
Bytes sample(std::string_view id) {
    for (const auto& s : mqtt_ui::proto::decoder_samples_list())
        if (s.id == id) return s.bytes;
    ADD_FAILURE() << "no sample " << id;
    return {};
}

TEST(DecoderDetect, EverySampleIsClaimedByTheDecoderOfItsKind) {
    // These 3.1.1 packets have the same bytes as their MQTT 5 short forms, so nothing tells them apart.
    const std::map<std::string, std::string> same_bytes_in_both{{"pubcomp_v311", "mqtt5"}, {"disconnect_v311", "mqtt5"}};
    for (const auto& s : mqtt_ui::proto::decoder_samples_list()) {
        // The order matters: "spb_" is looked at first, then "v311" anywhere in the id, and the
        // rest is MQTT 5. The exceptions replace that answer afterwards.
        std::string expected = s.id.starts_with("spb_") ? "spb" : s.id.find("v311") != std::string::npos ? "mqtt311" : "mqtt5";
        if (const auto found = same_bytes_in_both.find(s.id); found != same_bytes_in_both.end()) expected = found->second;
        EXPECT_EQ(decoder::detect(s.bytes), expected) << s.id;
        const auto b = decoder::decode(s.bytes, expected);
        EXPECT_FALSE(b.error) << s.id << ": " << b.error.value_or("");
        EXPECT_FALSE(b.fields.empty()) << s.id;
    }
}

TEST(DecoderDetect, BrokenOrCutBytesAreClaimedByNone) {
    Bytes cut_publish = sample("publish_v311_qos1");
    // The Remaining Length still counts the byte that was removed, so the packet promises more
    // than there is.
    cut_publish.pop_back();
    Bytes two_packets = sample("pingreq");
    // A complete PINGRESP follows the PINGREQ. Both are valid, but detection claims the bytes only
    // when one packet uses them all up.
    two_packets.push_back(0xd0);
    two_packets.push_back(0x00);
    Bytes cut_birth = sample("spb_nbirth");
    cut_birth.resize(cut_birth.size() / 2);
    const std::string json = R"({"lpm":12.6})";
    // Each row breaks one rule. A Remaining Length has at most four bytes, a PUBREL needs the
    // flags 0x2, so it starts with 0x62 and not 0x60, and the metrics key 0x12 0x05 promises five
    // bytes where one follows. Field 1 of a Sparkplug payload is a number with the key 0x08, so
    // 0x0a does not fit there.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"a PUBLISH one byte short", cut_publish},
        {"two packets", two_packets},
        {"reserved packet type 0", {0x00, 0x00}},
        {"a Remaining Length of five bytes", {0x30, 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"a PUBREL with the wrong flags", {0x60, 0x02, 0x00, 0x07}},
        {"a CONNECT of level 7", {0x10, 0x0d, 0x00, 0x04, 'M', 'Q', 'T', 'T', 0x07, 0x02, 0x00, 0x1e, 0x00, 0x00, 0x00}},
        {"a Sparkplug birth cut in half", cut_birth},
        {"a lone timestamp key", {0x08}},
        {"one byte of a PINGREQ", {0xc0}},
        {"a payload with a timestamp and no metric", {0x08, 0x2a}},
        {"a payload with a sequence number and no metric", {0x18, 0x05}},
        {"a metrics key cut short", {0x12, 0x05, 0x0a}},
        {"a first byte below 0x10 that is no protobuf key of a payload", {0x0a, 0x00}},
        {"JSON text", Bytes(json.begin(), json.end())},
    };
    for (const auto& c : cases) EXPECT_EQ(decoder::detect(c.bytes), std::nullopt) << c.what;
}

TEST(DecoderDetect, ABreakdownStopsWhereTheBytesStopFitting) {
    // PUBLISH whose topic says 3 bytes where 1 follows.
    const auto b = decoder::decode(Bytes{0x30, 0x03, 0x00, 0x03, 0x61}, "mqtt5");
    // The Remaining Length of 3 is right for these five bytes, so the framing holds and the
    // failure comes from inside the body.
    ASSERT_TRUE(b.error);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.notes.empty());
    ASSERT_TRUE(b.error_at);
    // The position may equal the size, 5, since a reader can fail at the end of the bytes.
    EXPECT_LE(*b.error_at, 5u);
    EXPECT_FALSE(b.fields.empty()) << "the fixed header was read before the failure";

    // The decoder asked for is MQTT 5, but a CONNECT carries its own protocol level and that one
    // decides.
    const auto connect = decoder::decode(sample("connect_v311_will_user"), "mqtt5");
    EXPECT_FALSE(connect.error);
    EXPECT_EQ(connect.title, "MQTT 3.1.1 \u00b7 CONNECT") << "a CONNECT is read as the version it names";

    Bytes two = sample("pingreq");
    two.insert(two.end(), {0xd0, 0x00});
    // Unlike detect, decode reads the first packet and reports the two bytes behind it as trailing
    // instead of refusing them.
    EXPECT_EQ(decoder::decode(two, "mqtt311").trailing, 2u);

    const auto payload = decoder::decode(sample("spb_ddata_alias"), "spb");
    EXPECT_FALSE(payload.error);
    EXPECT_EQ(payload.title, "Sparkplug B \u00b7 3 metrics \u00b7 seq 117");
    EXPECT_TRUE(decoder::decode(sample("pingreq"), "spb").error) << "a PINGREQ is no protobuf";
    EXPECT_EQ(decoder::decode(sample("pingreq"), "other").title, "MQTT 5 \u00b7 PINGREQ") << "any other id reads MQTT 5";
}

// A QoS 0 MQTT 3.1.1 PUBLISH of a Sparkplug DDATA payload.
Bytes sparkplug_publish() {
    const std::string topic = "spBv1.0/Plant/DDATA/edge1/pump";
    const Bytes payload = sample("spb_ddata_alias");
    // The length fits one byte only below 128: two bytes of topic length, 30 of topic and the
    // payload, which can therefore have at most 95. QoS 0 has no packet identifier and 3.1.1 no
    // properties, so the payload follows the topic directly. The list of characters keeps the
    // '\0', which a string literal would end at.
    std::string text{'\x30', static_cast<char>(2 + topic.size() + payload.size()), '\0', static_cast<char>(topic.size())};
    text += topic;
    text.append(payload.begin(), payload.end());
    return Bytes(text.begin(), text.end());
}

TEST(DecoderVerdict, TitlesNotesAndHintsAsATable) {
    Bytes publish{0x30, 0x83, 0x01, 0x00, 0x01, 't'};  // a body of 131 bytes: two length bytes
    // The length bytes 0x83 0x01 mean 3 + 1 * 128 = 131. With the type byte and two length bytes
    // the packet has 134 bytes; the body is three bytes of topic and 128 of payload.
    publish.resize(3 + 131, 'x');
    Bytes two = sample("pingreq");
    two.insert(two.end(), {0xd0, 0x00});
    // The flag of a note is true where something deserves attention, such as a reason code of 0x87
    // or leftover bytes. The PUBACK 0x40 0x02 appears under both versions because only MQTT 5
    // gives a hint for the reason code left out.
    const struct {
        const char* what;
        Bytes bytes;
        std::string decoder;
        std::string title;
        std::vector<decoder::DecodeNote> notes;
        bool hint;
    } cases[] = {
        {"PINGREQ", {0xc0, 0x00}, "mqtt5", "MQTT 5 \u00b7 PINGREQ", {{false, "Remaining Length 0 matches"}}, false},
        {"PUBACK without a reason code", {0x40, 0x02, 0x00, 0x01}, "mqtt5", "MQTT 5 \u00b7 PUBACK", {{false, "Remaining Length 2 matches"}}, true},
        {"the same bytes as 3.1.1", {0x40, 0x02, 0x00, 0x01}, "mqtt311", "MQTT 3.1.1 \u00b7 PUBACK", {{false, "Remaining Length 2 matches"}}, false},
        {"PUBACK 0x87", {0x40, 0x03, 0x00, 0x01, 0x87}, "mqtt5", "MQTT 5 \u00b7 PUBACK",
         {{false, "Remaining Length 3 matches"}, {true, "0x87 " + std::string(mqtt_core::reason_code_name(0x87, 4, true))}}, false},
        {"a packet and more", two, "mqtt5", "MQTT 5 \u00b7 PINGREQ", {{false, "Remaining Length 0 matches"}, {true, "2 bytes left over"}}, false},
        {"two length bytes", publish, "mqtt311", "MQTT 3.1.1 \u00b7 PUBLISH", {{false, "Remaining Length 131 matches"}}, false},
        {"a Sparkplug PUBLISH", sparkplug_publish(), "mqtt311", "", {}, false},
    };
    for (const auto& c : cases) {
        const auto b = decoder::decode(c.bytes, c.decoder);
        ASSERT_TRUE(b.ok) << c.what << ": " << b.error.value_or("");
        // An empty title marks the row whose exact texts are not compared; it needs only a note
        // that the payload was recognised as Sparkplug.
        if (c.title.empty()) {
            EXPECT_NE(std::find_if(b.notes.begin(), b.notes.end(), [](const auto& n) { return n.text.starts_with("payload: Sparkplug B, "); }),
                      b.notes.end())
                << c.what;
            continue;
        }
        EXPECT_EQ(b.title, c.title) << c.what;
        EXPECT_EQ(b.notes, c.notes) << c.what;
        EXPECT_EQ(b.hints.size(), c.hint ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(decoder::detect(Bytes{0x40, 0x02, 0x00, 0x01}), "mqtt5");
    // No decoder claims the two packets, although decoding them above was ok with a note about the
    // bytes left over.
    EXPECT_EQ(decoder::detect(two), std::nullopt);

    // The Remaining Length says 10 and only three bytes follow. A breakdown that fails gives no
    // hints.
    const auto cut = decoder::decode(Bytes{0x30, 0x0a, 0x00, 0x03, 'a'}, "mqtt5");
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.error);
    EXPECT_TRUE(cut.hints.empty());

    const auto aliases = decoder::decode(sample("spb_ddata_alias"), "spb");
    ASSERT_TRUE(aliases.ok);
    ASSERT_EQ(aliases.hints.size(), 1u);
    EXPECT_TRUE(aliases.hints[0].starts_with("Metrics carry aliases and no names: this is NDATA or DDATA."));
    const auto birth = decoder::decode(sample("spb_nbirth"), "spb");
    EXPECT_TRUE(birth.ok);
    EXPECT_TRUE(birth.hints.empty()) << "a birth names its metrics";
    // One metric with a name and nothing else: "metric" in the singular, no seq part.
    const auto one = decoder::decode(Bytes{0x12, 0x03, 0x0a, 0x01, 'a'}, "spb");
    // The bytes 0x12 0x03 open a metric of three bytes, and 0x0a 0x01 'a' inside it is a name of
    // one letter.
    ASSERT_TRUE(one.ok) << one.error.value_or("");
    EXPECT_EQ(one.title, "Sparkplug B \u00b7 1 metric");
}

TEST(DecoderDetect, RandomBytesNeverCrashAndWhatIsClaimedDecodes) {
    // A fixed seed gives the same bytes for each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(20261227);
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes(random() % 48);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        // Give a share of the rounds a plausible first byte so that the packet readers get deep.
        if (!bytes.empty() && round % 2 == 0) bytes[0] = static_cast<std::uint8_t>((1 + random() % 15) << 4);
        // At most 47 - 2 = 45, so the length fits one byte and agrees with the size. Without this,
        // most of the rounds would already fail at the framing.
        if (bytes.size() > 1 && round % 2 == 0) bytes[1] = static_cast<std::uint8_t>(bytes.size() - 2);
        const auto claimed = decoder::detect(bytes);
        // All three decoders run on bytes that may be claimed by none of them. Their results are
        // dropped, since the point is that they return at all.
        for (const char* id : {"mqtt5", "mqtt311", "spb"}) (void)decoder::decode(bytes, id);
        if (!claimed) continue;
        const auto b = decoder::decode(bytes, *claimed);
        EXPECT_FALSE(b.error) << *claimed << ": " << mqtt_core::hex_spaced(bytes);
        EXPECT_EQ(b.trailing, 0u);
    }
}

}  // namespace
