// Every sample frame cut short at every length, through every decoder of its kind: a verdict row
// first, and the verdict that decoder gives for bytes that stop early.
#include "decoder_samples.hpp"

#include <halvex/demo/decoder/decode.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace decode = halvex::demo::decode;
using demo_decoder_test::sample;

// What a decoder says of the first `length` bytes of a frame of `full` bytes that it reads whole.
std::string cut_verdict(std::string_view decoder, std::size_t length, std::size_t full) {
    if (decoder == "mb-rtu") return length < 4 ? "too short for an RTU frame" : "RTU frame · CRC wrong";
    if (decoder == "mb-tcp") return length < 6 ? "too short for an MBAP header" : "MBAP length does not match the bytes";
    if (decoder == "ua") return length < 8 ? "too short for a UA TCP header" : fmt::format("truncated: {} of {} bytes", length, full);
    return "not a whole MQTT packet: fixed header or Remaining Length do not match";
}

TEST(DemoDecoderPrefixes, EveryCutFrameGetsTheCutVerdict) {
    const struct {
        const char* sample;
        std::vector<std::string_view> decoders;
    } frames[] = {
        {"mb-rtu-resp", {"mb-rtu"}}, {"mb-rtu-exc", {"mb-rtu"}},   {"mb-rtu-req", {"mb-rtu"}},
        {"mb-tcp-resp", {"mb-tcp"}}, {"ua-publish", {"ua"}},       {"ua-read", {"ua"}},
        {"ua-hello", {"ua"}},        {"ua-err", {"ua"}},           {"mq-pub", {"mqtt5", "mqtt311"}},
        {"mq-connack", {"mqtt5", "mqtt311"}}, {"mq-sub", {"mqtt5", "mqtt311"}},
    };
    for (const auto& frame : frames) {
        const std::vector<std::uint8_t> bytes = sample(frame.sample);
        for (const std::string_view decoder : frame.decoders) {
            ASSERT_FALSE(decode::is_failure(decode::decode(decoder, bytes).front().value)) << frame.sample << " whole";
            for (std::size_t length = 0; length < bytes.size(); ++length) {
                const decode::Rows rows = decode::decode(decoder, std::span(bytes).first(length));
                ASSERT_FALSE(rows.empty());
                EXPECT_EQ(rows.front().name, "result");
                EXPECT_EQ(rows.front().value, cut_verdict(decoder, length, bytes.size()))
                    << frame.sample << " as " << decoder << ", first " << length << " bytes";
            }
        }
    }
}

TEST(DemoDecoderPrefixes, ACutSparkplugPayloadIsWholeOnlyAtAFieldBoundary) {
    // mq-ddata: the timestamp (7 bytes), two metrics of 18 bytes each, then seq (3 bytes).
    const std::set<std::size_t> boundaries{0, 7, 25, 43};
    const std::vector<std::uint8_t> bytes = sample("mq-ddata");
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const decode::Rows rows = decode::decode("spb", std::span(bytes).first(length));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows.front().value, boundaries.contains(length) ? "Sparkplug B payload" : "not a whole protobuf message")
            << "first " << length << " bytes";
        EXPECT_EQ(rows.back().name, "metrics");
        // A metric counts once its length is read: bytes 7-8 and 25-26.
        const std::size_t metrics = length < 9 ? 0 : length < 27 ? 1 : 2;
        EXPECT_EQ(rows.back().value, std::to_string(metrics)) << "first " << length << " bytes";
    }
}

}  // namespace
