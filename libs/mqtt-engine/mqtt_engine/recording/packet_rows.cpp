#include <mqtt_engine/recording/packet_rows.hpp>

#include <mqtt_engine/recording/value_rows.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <fmt/format.h>

namespace mqtt_engine::recording {
namespace {

constexpr std::uint8_t connack_type = 2;
constexpr std::uint8_t publish_type = 3;
constexpr std::uint8_t disconnect_type = 14;

EventRow event(const PacketRecord& r, std::string name, std::string topic, std::string detail) {
    return {static_cast<std::int64_t>(r.time_ms), std::move(name), std::move(topic), std::move(detail), r.seq};
}

void publish_rows(SparkplugTracker& state, const PacketRecord& r, bool mqtt5, PacketRows& out) {
    const std::string topic = r.topic.value_or("");
    mqtt_core::DecodeOptions options;
    options.version = mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311;
    options.alias_topic = r.topic;
    auto decoded = mqtt_core::decode_packet(r.bytes, options);
    const auto* publish = decoded ? std::get_if<mqtt_core::Publish>(&decoded->packet) : nullptr;
    if (publish && !r.summary.starts_with("duplicate of"))
        out.values = publish_value_rows(state, topic, publish->payload, static_cast<std::int64_t>(r.time_ms),
                                        r.outbound ? "out" : "in", !r.outbound);
    namespace sp = mqtt_core::sparkplug;
    const auto kind = r.sparkplug_type;
    if (kind == sp::MessageType::NBirth || kind == sp::MessageType::NDeath || kind == sp::MessageType::DBirth ||
        kind == sp::MessageType::DDeath)
        out.events.push_back(event(r, std::string(sp::message_type_text(*kind)), topic, r.summary));
    const auto parsed = sp::SparkplugTopic::parse(topic);
    if (parsed && parsed->as_state()) out.events.push_back(event(r, "STATE", topic, r.summary));
    if (r.seq_gap)
        out.events.push_back(event(r, "seq gap", topic,
                                   fmt::format("expected {}, got {}, lost {}", r.seq_gap->expected, r.seq_gap->received, r.seq_gap->lost)));
}

}  // namespace

PacketRows packet_rows(SparkplugTracker& state, const PacketRecord& r, bool mqtt5) {
    PacketRows out;
    switch (r.packet_type) {
        case connack_type: {
            const bool refused = r.code && (mqtt5 ? *r.code >= 0x80 : *r.code != 0);
            out.events.push_back(event(r, refused ? "refused" : "connected", "", r.summary));
            break;
        }
        case disconnect_type:
            out.events.push_back(event(r, "disconnect", "", fmt::format("sent by the {} \u00b7 {}", r.outbound ? "client" : "broker", r.summary)));
            break;
        case publish_type:
            publish_rows(state, r, mqtt5, out);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace mqtt_engine::recording
