// A received Sparkplug B message as the session's packet log holds it, for the tests and the look
// program: the PUBLISH encoded for its version with a payload that carries only `seq`.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mqtt_ui_test {

inline mqtt_engine::PacketRecord sparkplug_record(std::string topic, mqtt_core::sparkplug::MessageType type,
                                                  std::optional<std::uint64_t> seq, std::uint64_t number,
                                                  std::int64_t time_ms, bool mqtt5 = true) {
    mqtt_core::sparkplug::Payload payload;
    payload.seq = seq;
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload = mqtt_core::sparkplug::pb::encode_payload(payload);
    mqtt_engine::PacketRecord r;
    r.bytes = *mqtt_core::encode_packet(p, mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311);
    r.packet_type = mqtt_core::packet_type(mqtt_core::Packet{p});
    r.mqtt5 = mqtt5;
    r.topic = std::move(topic);
    r.sparkplug_type = type;
    r.seq = number;
    r.time_ms = std::uint64_t(time_ms);
    return r;
}

}  // namespace mqtt_ui_test
