// Which of its decoders a demo instance names for pasted bytes, and what its four decoder slots offer
// per kind.
#include "decoder_samples.hpp"

#include <halvex/demo/decoder/decode.hpp>
#include <halvex/demo/decoder/modbus.hpp>
#include <halvex/demo/demo_protocol.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using halvex::ProtocolKind;
using halvex::demo::DemoProtocol;
using demo_decoder_test::hex;
using demo_decoder_test::sample;

// The bytes with their CRC-16/MODBUS appended, low byte first.
std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> bytes) {
    // Taken before anything is appended, since the sum must cover the frame alone. For 01 07 it is
    // 0xE241, so 41 goes in first and E2 after it, giving the frame 01 07 41 E2.
    const std::uint16_t crc = halvex::demo::decode::crc16_modbus(bytes);
    bytes.push_back(std::uint8_t(crc & 0xFF));
    bytes.push_back(std::uint8_t(crc >> 8));
    return bytes;
}

std::vector<std::uint8_t> plus(std::vector<std::uint8_t> bytes, std::uint8_t more) {
    bytes.push_back(more);
    return bytes;
}

// Gives pasted bytes to an instance of one kind and expects the id of a decoder of that kind, or
// nothing. A frame of another protocol counts as unknown: the OPC UA chunk is refused by Modbus
// and the MQTT packet by OPC UA.
TEST(DemoDecoderDetect, NamesTheDecoderOfItsKindThatFits) {
    // Most refusals miss by one property. Unit 248 has a correct CRC, so only the unit number
    // rules it out, 247 being the highest accepted here. The bad CRC differs from the mb-rtu-exc
    // sample in its last byte, 38 for 37. The 7-byte MBAP frame has a length of 1 that matches its
    // unit byte, but no function code. The frame with protocol id 1 has a matching length of 2.
    const struct {
        const char* what;
        ProtocolKind kind;
        std::vector<std::uint8_t> bytes;
        // For a CONNECT, the byte at offset 8 chooses: 04 gives mqtt311 and 05 gives mqtt5, while
        // a packet that ends before it falls back to mqtt5. For OPC UA a chunk shorter than its
        // size field is still named, but one with a byte too many is not.
        std::optional<std::string> decoder;
    } cases[] = {
        {"mb-tcp-resp", ProtocolKind::Modbus, sample("mb-tcp-resp"), "mb-tcp"},
        {"mb-rtu-resp", ProtocolKind::Modbus, sample("mb-rtu-resp"), "mb-rtu"},
        {"mb-rtu-exc, five bytes", ProtocolKind::Modbus, sample("mb-rtu-exc"), "mb-rtu"},
        {"mb-rtu-req", ProtocolKind::Modbus, sample("mb-rtu-req"), "mb-rtu"},
        {"an RTU frame of four bytes", ProtocolKind::Modbus, with_crc(hex("01 07")), "mb-rtu"},
        {"unit 247", ProtocolKind::Modbus, with_crc(hex("F7 03 00 00 00 01")), "mb-rtu"},
        {"unit 248", ProtocolKind::Modbus, with_crc(hex("F8 03 00 00 00 01")), std::nullopt},
        {"a bad CRC", ProtocolKind::Modbus, hex("1E 83 02 F1 38"), std::nullopt},
        {"an MBAP header of 7 bytes is no ADU", ProtocolKind::Modbus, hex("00 01 00 00 00 01 11"), std::nullopt},
        {"a protocol id other than 0", ProtocolKind::Modbus, hex("00 2A 00 01 00 02 01 07"), std::nullopt},
        {"three bytes", ProtocolKind::Modbus, hex("01 07 41"), std::nullopt},
        {"a UA chunk", ProtocolKind::Modbus, sample("ua-read"), std::nullopt},
        {"ua-broken, 70 of 133", ProtocolKind::OpcUa, sample("ua-broken"), "ua"},
        {"ua-read", ProtocolKind::OpcUa, sample("ua-read"), "ua"},
        {"ua-publish", ProtocolKind::OpcUa, sample("ua-publish"), "ua"},
        {"ua-hello", ProtocolKind::OpcUa, sample("ua-hello"), "ua"},
        {"ua-err", ProtocolKind::OpcUa, sample("ua-err"), "ua"},
        {"an RHE abort header", ProtocolKind::OpcUa, hex("52 48 45 41 08 00 00 00"), "ua"},
        {"OPN and CLO", ProtocolKind::OpcUa, hex("4F 50 4E 43 08 00 00 00"), "ua"},
        {"a chunk with a byte more than its size", ProtocolKind::OpcUa, plus(sample("ua-read"), 0), std::nullopt},
        {"an unknown type", ProtocolKind::OpcUa, hex("58 59 5A 46 08 00 00 00"), std::nullopt},
        {"a chunk type other than A, C, F", ProtocolKind::OpcUa, hex("4D 53 47 58 08 00 00 00"), std::nullopt},
        {"seven bytes", ProtocolKind::OpcUa, hex("48 45 4C 46 07 00 00"), std::nullopt},
        {"an MQTT packet", ProtocolKind::OpcUa, sample("mq-pub"), std::nullopt},
        {"mq-connack", ProtocolKind::Mqtt, sample("mq-connack"), "mqtt5"},
        {"mq-pub", ProtocolKind::Mqtt, sample("mq-pub"), "mqtt5"},
        {"mq-sub", ProtocolKind::Mqtt, sample("mq-sub"), "mqtt5"},
        {"CONNECT, protocol level 4", ProtocolKind::Mqtt, hex("10 0C 00 04 4D 51 54 54 04 02 00 3C 00 00"), "mqtt311"},
        {"CONNECT, protocol level 5", ProtocolKind::Mqtt, hex("10 0D 00 04 4D 51 54 54 05 02 00 3C 00 00 00"), "mqtt5"},
        {"a CONNECT too short for its level", ProtocolKind::Mqtt, hex("10 06 00 04 4D 51 54 54"), "mqtt5"},
        {"mq-ddata is never guessed", ProtocolKind::Mqtt, sample("mq-ddata"), std::nullopt},
        {"a packet and a byte more", ProtocolKind::Mqtt, hex("C0 00 00"), std::nullopt},
        {"nothing", ProtocolKind::Mqtt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        DemoProtocol demo(c.kind, 0);
        EXPECT_EQ(demo.detect_frame(c.bytes), c.decoder) << c.what;
    }
}

// Compares the decoder and sample lists in order, so reordering them in the demo fails here as
// much as adding or dropping an entry.
TEST(DemoDecoderDetect, TheSlotsOfferTheDecodersAndSamplesOfTheKind) {
    const struct {
        ProtocolKind kind;
        std::vector<halvex::DecoderInfo> decoders;
        std::vector<std::string> samples;
    } cases[] = {
        {ProtocolKind::Modbus,
         {{"mb-rtu", "Modbus RTU"}, {"mb-tcp", "Modbus TCP"}},
         {"mb-rtu-resp", "mb-tcp-resp", "mb-rtu-exc", "mb-rtu-req"}},
        {ProtocolKind::OpcUa, {{"ua", "OPC UA TCP"}}, {"ua-publish", "ua-read", "ua-hello", "ua-err", "ua-broken"}},
        {ProtocolKind::Mqtt,
         {{"mqtt5", "MQTT 5"}, {"mqtt311", "MQTT 3.1.1"}, {"spb", "Sparkplug B payload"}},
         {"mq-pub", "mq-connack", "mq-sub", "mq-ddata"}},
    };
    for (const auto& c : cases) {
        DemoProtocol demo(c.kind, 0);
        EXPECT_EQ(demo.decoders(), c.decoders);
        std::vector<std::string> ids;
        for (const auto& s : demo.decoder_samples()) {
            ids.push_back(s.id);
            EXPECT_FALSE(s.bytes.empty()) << s.id;
            // Each sample is one its own kind's decoders read whole, and the OPC UA and MQTT ones are
            // detected as such.
            if (s.id == "ua-broken" || s.id == "mq-ddata") continue;
            // The detected id goes straight into decode, so this also checks that detect_frame
            // answers with ids that decode knows.
            const auto detected = demo.detect_frame(s.bytes);
            // Must be an ASSERT, because the next line dereferences the result.
            ASSERT_TRUE(detected) << s.id;
            EXPECT_FALSE(halvex::demo::decode::is_failure(halvex::demo::decode::decode(*detected, s.bytes).front().value)) << s.id;
        }
        EXPECT_EQ(ids, c.samples);
    }
    const auto titled = DemoProtocol(ProtocolKind::Modbus, 0).decoder_samples();
    EXPECT_EQ(titled[0].label, "RTU response, unit 10 cold room");
    // Unit, function code and byte count take 3 bytes, the 20 registers 40 and the CRC 2: 45 in
    // all.
    EXPECT_EQ(titled[0].bytes.size(), 45u);

    // The samples whose bytes the table spells out in words.
    const std::vector<std::uint8_t> publish = sample("ua-publish");
    // Stops the test on a wrong size, as the next check reads up to offset 28.
    ASSERT_EQ(publish.size(), 326u);
    // The body starts at 24: an 8-byte header, then four 32-bit fields for channel, token,
    // sequence number and request id. There 01 marks the four-byte NodeId form, 00 is the
    // namespace, and 3D 03 is 829, low byte first.
    EXPECT_EQ(std::vector(publish.begin() + 24, publish.begin() + 28), hex("01 00 3D 03")) << "a PublishResponse";
    const std::vector<std::uint8_t> hello = sample("ua-hello");
    // The URL starts at 32: the 8-byte header, five 32-bit fields and the 4-byte string length.
    // Only its two ends are checked, which leaves the host free.
    const std::string url(hello.begin() + 32, hello.end());
    EXPECT_TRUE(url.starts_with("opc.tcp://") && url.ends_with(":4841/halvex")) << url;
    const std::vector<std::uint8_t> read = sample("ua-read");
    EXPECT_EQ(sample("ua-broken"), std::vector(read.begin(), read.begin() + 70));
}

}  // namespace
