// The decoder page's samples: 39 of them with distinct ids, every MQTT packet read back by the
// codec as exactly one valid packet of its version and kind, every Sparkplug B payload read back
// with the values it was written with.
#include <mqtt_ui/proto/decoder_samples.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using mqtt_ui::proto::decoder_samples_list;

// Position matters here as well as content: ids starting with "spb_" must sit at indexes 34 to 38
// and nowhere before. The size is asserted rather than expected because the two label checks index
// the list directly, and a short list has to stop the test first.
TEST(DecoderSamples, ThirtyNineWithDistinctIdsPacketsFirst) {
    const auto samples = decoder_samples_list();
    ASSERT_EQ(samples.size(), 39u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // insert gives false for an id that is already in the set, so a duplicate fails here under
        // its own name.
        EXPECT_TRUE(ids.insert(samples[i].id).second) << samples[i].id;
        EXPECT_FALSE(samples[i].bytes.empty()) << samples[i].id;
        // Comparing two booleans catches both mistakes, a Sparkplug payload placed before index 34
        // and a packet placed after it.
        EXPECT_EQ(samples[i].id.starts_with("spb_"), i >= 34) << samples[i].id;
    }
    EXPECT_EQ(samples[34].label, "Sparkplug B payload \u00b7 nbirth");
    EXPECT_EQ(samples[35].label, "Sparkplug B payload \u00b7 ddata alias");
}

TEST(DecoderSamples, EveryPacketDecodesAsItsVersionAndKind) {
    for (const auto& s : decoder_samples_list()) {
        if (s.id.starts_with("spb_")) continue;
        mqtt_core::DecodeOptions options;
        // The version is read from the id alone: without "v311" in its id a sample is decoded as
        // V5, so a new 3.1.1 sample has to carry that mark.
        options.version = s.id.find("v311") != std::string::npos ? mqtt_core::Version::V311 : mqtt_core::Version::V5;
        auto d = mqtt_core::decode_packet(s.bytes, options);
        ASSERT_TRUE(d) << s.id << ": " << d.error().fmt();
        // A length equal to the sample and nothing trailing together mean one whole packet, with
        // no second one behind it.
        EXPECT_EQ(d->length, s.bytes.size()) << s.id;
        EXPECT_EQ(d->trailing, 0u) << s.id;
        if (s.id.starts_with("connect_")) {
            EXPECT_EQ(d->version, options.version) << s.id;
        }
        // The kind is the label's first word: the packet type in its fixed header.
        const std::uint8_t type = s.bytes[0] >> 4;
        // The index is the upper four bits of the first byte, 0 to 15, so the table needs sixteen
        // entries in packet type order. For example 0x30 >> 4 is 3, which is PUBLISH.
        const std::vector<std::string> names{"", "CONNECT", "CONNACK", "PUBLISH", "PUBACK", "PUBREC", "PUBREL", "PUBCOMP",
                                             "SUBSCRIBE", "SUBACK", "UNSUBSCRIBE", "UNSUBACK", "PINGREQ", "PINGRESP", "DISCONNECT", "AUTH"};
        EXPECT_TRUE(s.label.starts_with(names[type])) << s.id;
    }
}

TEST(DecoderSamples, SparkplugPayloadsReadBack) {
    const auto samples = decoder_samples_list();
    auto payload = [&](std::string_view id) {
        const auto it = std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.id == id; });
        auto p = mqtt_core::sparkplug::pb::decode_payload(it->bytes);
        EXPECT_TRUE(p) << id << ": " << (p ? "" : p.error().message);
        // A failed decode is already recorded above; the empty payload lets the caller go on to
        // its own checks.
        return p.value_or(mqtt_core::sparkplug::Payload{});
    };
    const auto nbirth = payload("spb_nbirth");
    ASSERT_EQ(nbirth.metrics.size(), 4u);
    EXPECT_EQ(nbirth.seq, 0u);
    EXPECT_EQ(nbirth.metrics[1].name, "Node Control/Rebirth");
    EXPECT_EQ(nbirth.metrics[3].alias, 5u);
    const auto alias = payload("spb_ddata_alias");
    EXPECT_EQ(alias.seq, 117u);
    ASSERT_EQ(alias.metrics.size(), 3u);
    EXPECT_EQ(alias.metrics[0].timestamp, 1760000000200u);
    EXPECT_EQ(payload("spb_ddata_negatives").seq, 255u);
    // seq is optional, so a missing one differs from the 0 that the nbirth sample must carry.
    EXPECT_EQ(payload("spb_ndeath").seq, std::nullopt);
    EXPECT_EQ(payload("spb_ncmd_rebirth").metrics.size(), 1u);
}

}  // namespace
