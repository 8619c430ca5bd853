// The packet log's one-line descriptions, packet by packet, for both versions.
#include <mqtt_core/packet_summary.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// One row of the table: the version belongs to the call, not to the packet, because the same code
// can have another name under 3.1.1.
struct Case {
    const char* what;
    Packet packet;
    Version version;
    std::string expected;
};

// Acknowledgements show their code only when it is not zero: PUBACK 7 with code 0 is "ack 7", with
// 0x10 it gains the number and name. CONNACK names code 0 as well, as "Success" or "Connection
// Accepted" depending on the version.
TEST(PacketSummary, EveryPacketType) {
    Properties with_reason;
    with_reason.push_back(ReasonString{"maintenance"});
    const Case cases[] = {
        {"connect", Connect{Version::V5, "sensor-7", true, 60, {}, {}, {}, {}}, Version::V5, "sensor-7 · keep-alive 60 s"},
        {"connect without client id", Connect{Version::V5, "", true, 30, {}, {}, {}, {}}, Version::V5,
         "empty client id · keep-alive 30 s"},
        {"connack", ConnAck{true, 0, {}}, Version::V5, "Success · session present 1"},
        {"connack 3.1.1", ConnAck{false, 0, {}}, Version::V311, "Connection Accepted · session present 0"},
        {"publish text", Publish{false, QoS::AtMostOnce, false, "a/b", 0, {}, text("21.5")}, Version::V5, "21.5"},
        {"empty retained publish", Publish{false, QoS::AtMostOnce, true, "a/b", 0, {}, {}}, Version::V5,
         "empty · clears the retained message"},
        {"empty publish", Publish{false, QoS::AtLeastOnce, false, "a/b", 3, {}, {}}, Version::V5, "empty"},
        {"puback", PubAck{{7, 0, {}}}, Version::V5, "ack 7"},
        {"puback with a code", PubAck{{7, 0x10, {}}}, Version::V5, "ack 7 · 0x10 No matching subscribers"},
        {"pubrec", PubRec{{8, 0x80, {}}}, Version::V5, "received 8 · 0x80 Unspecified error"},
        {"pubrel", PubRel{{9, 0, {}}}, Version::V311, "release 9"},
        {"pubcomp", PubComp{{10, 0x92, {}}}, Version::V5, "complete 10 · 0x92 Packet Identifier not found"},
        {"subscribe two filters",
         Subscribe{1, {}, {{"a/#", {QoS::AtLeastOnce, false, false, 0}}, {"b/+", {QoS::ExactlyOnce, false, false, 0}}}},
         Version::V5, "a/# · QoS 1, b/+ · QoS 2"},
        {"suback", SubAck{1, {}, {1, 0x87}}, Version::V5, "Granted QoS 1, Not authorized"},
        {"unsubscribe", Unsubscribe{2, {}, {"a/#", "b"}}, Version::V5, "a/#, b"},
        {"unsuback", UnsubAck{2, {}, {0x11}}, Version::V5, "No subscription existed"},
        {"unsuback 3.1.1", UnsubAck{2, {}, {}}, Version::V311, ""},
        {"pingresp", PingResp{}, Version::V5, ""},
        {"disconnect", Disconnect{0x8B, {}}, Version::V5, "Server shutting down"},
        {"disconnect with a reason string", Disconnect{0x8B, with_reason}, Version::V5,
         "Server shutting down · \"maintenance\""},
        {"auth", Auth{{0x18, {}}}, Version::V5, "Continue authentication"},
    };
    // The keep-alive of 45 matches no CONNECT in the table, so the expected 60 s and 30 s can only
    // come from the packets themselves. No resolved topic is given, which leaves each PUBLISH with
    // its own.
    for (const auto& c : cases) EXPECT_EQ(packet_summary(c.packet, std::nullopt, c.version, 45), c.expected) << c.what;
}

TEST(PacketSummary, PingreqNamesTheKeepAliveInEffectAndTheTopicOverridesTheAlias) {
    // PINGREQ has no fields, so the interval has to come from the caller.
    EXPECT_EQ(packet_summary(PingReq{}, std::nullopt, Version::V5, 30), "keep-alive 30 s");
    // An aliased PUBLISH has an empty topic; the resolved one decides whether it is Sparkplug.
    Publish aliased{false, QoS::AtMostOnce, false, "", 0, {}, text("hello")};
    // The second argument stands in for the empty topic. "plain/topic" is not a Sparkplug one, so
    // the payload is shown as text; the keep-alive of 0 leaves no trace in a PUBLISH summary.
    EXPECT_EQ(packet_summary(aliased, "plain/topic", Version::V5, 0), "hello");
}

// The suffix brings its own separator and quotes, so it can be appended as it is. No reason gives
// nullopt rather than an empty string.
TEST(PacketSummary, ReasonSuffix) {
    EXPECT_EQ(reason_suffix(std::nullopt), std::nullopt);
    EXPECT_EQ(reason_suffix(std::string("busy")), std::optional<std::string>(" · \"busy\""));
}

}  // namespace
