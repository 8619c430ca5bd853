// What the topic detail pane says about one topic, as plain texts: the Sparkplug node and device the
// topic belongs to, the retained-command and dead-device banners, and the fact rows (when the last
// message came, QoS and retain, the subscriptions that match, how often messages arrive, the
// gateway's lag and the MQTT 5 properties). Pure functions of the session record and "now".
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

// The Sparkplug message topic's parts and, when the session knows them, its edge node and device.
// STATE topics and other topics give nothing.
struct SparkplugLookup {
    std::optional<mqtt_core::sparkplug::SparkplugTopic::Message> message;
    const mqtt_engine::EdgeNodeState* node = nullptr;
    const mqtt_engine::DeviceState* device = nullptr;
};
SparkplugLookup sparkplug_lookup(const mqtt_engine::ConnState& session, std::string_view topic);

// "The broker keeps this NCMD and hands it to N on every reconnect: Node Control/Rebirth = true for
// N. Sparkplug commands must never be retained." The metrics part only when the payload decodes as
// Sparkplug B and holds a metric.
std::string retained_command_message(std::string_view topic, std::span<const std::uint8_t> payload);

struct BannerTexts {
    std::string title;
    std::string message;
    friend bool operator==(const BannerTexts&, const BannerTexts&) = default;
};
// "{device} is dead." and when it died, how long ago and how old its values are; an unknown death
// time reads as now.
BannerTexts dead_device_texts(const mqtt_engine::DeviceState& device, std::int64_t now_ms);

struct FactRow {
    enum class Style : std::uint8_t { Value, Link, Muted };
    std::string caption;  // empty on a subscription row after the first
    std::string value;    // 12 pt monospace, strong (or link, or muted)
    std::string comment;  // follows the value in the muted colour
    Style style = Style::Value;
    std::optional<std::uint32_t> subscription;  // the Subscription Identifier a link row opens
    friend bool operator==(const FactRow&, const FactRow&) = default;
};

// Messages per second over the last 30 s: arrivals t with now - 30,000 < t <= now, over 30.
double recent_rate(const mqtt_engine::TopicEntry& topic, std::int64_t now_ms);

// The "Gateway lag" value of a DDATA payload: the payload's timestamp less its first metric's, when
// both are there and the payload's is not the earlier; none otherwise.
std::optional<std::uint64_t> gateway_lag_ms(std::string_view topic, std::span<const std::uint8_t> payload);

// The rows under the banners, in order; none before a message arrived.
std::vector<FactRow> fact_rows(const mqtt_engine::ConnState& session, const mqtt_engine::TopicEntry& topic, std::int64_t now_ms);

}  // namespace mqtt_ui::topics
