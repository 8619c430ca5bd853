// The body of the subscription inspector: when it was made and what the SUBACK said, its options
// bit by bit, what sharing and $SYS mean for it, the topics it matches and its SUBSCRIBE packet.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::subscriptions {

// How many of the matching topics the inspector lists by name.
inline constexpr std::size_t topics_listed = 14;

struct DetailInput {
    const mqtt_engine::SubscriptionItem& item;
    const mqtt_engine::ConnState& session;
    std::span<const std::string> matching;  // the first `topics_listed` of them
    std::size_t matching_count = 0;
    const mqtt_engine::PacketRecord* logged = nullptr;  // the SUBSCRIBE that carried it, while logged
    const store::Profile& profile;
    std::int64_t now_ms = 0;
};

// What the user asked for in this frame; the page turns it into actions.
struct DetailOutput {
    std::optional<std::string> open_topic;
    bool unsubscribe = false;
};

// The SUBSCRIBE that carried the subscription, while the packet log still holds it.
const mqtt_engine::PacketRecord* logged_subscribe(const mqtt_engine::ConnState& session, const mqtt_engine::SubscriptionItem& item);

// The logged SUBSCRIBE, else the packet as it would be sent (packet identifier 1); `logged` tells
// which.
struct SubscribeBytes {
    std::vector<std::uint8_t> bytes;
    const mqtt_engine::PacketRecord* logged = nullptr;
};
SubscribeBytes subscribe_bytes(const mqtt_engine::PacketRecord* logged, const mqtt_engine::SubscriptionItem& item, bool mqtt5);

// The "QoS" line: "1 · SUBACK 0x01 Granted QoS 1", "2 → 1 SUBACK 0x01 Granted QoS 1", ...
std::string qos_line(const mqtt_engine::SubscriptionItem& item, bool mqtt5);

void detail(tessel_ui::Ui& ui, const DetailInput& in, DetailOutput& out);

}  // namespace mqtt_ui::subscriptions
