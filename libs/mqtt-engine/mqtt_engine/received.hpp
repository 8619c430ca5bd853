// A PUBLISH from the broker that has passed the inbound checks: logged, and unless it is a duplicate
// delivered into the connection's entry in the same locked change: the topic table, the Sparkplug B
// picture, and the echo of this client's own publishes that come back through a subscription.
#pragma once

#include <mqtt_engine/session.hpp>

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace mqtt_engine {

// How long after a publish of this client a message on the same topic counts as its echo.
inline constexpr std::int64_t echo_window_ms = 10'000;

struct Delivery {
    const mqtt_core::Packet* packet = nullptr;  // a PUBLISH, as decoded
    std::string topic;  // the resolved topic (a topic alias replaced)
    std::span<const std::uint8_t> bytes;
    std::string summary;
    std::int64_t arrival_ms = 0;
    bool duplicate = false;
};

struct Delivered {
    std::uint64_t seq = 0;  // of the PUBLISH's packet-log row (0 when the connection's entry is gone)
    // The (group, edge node) to ask for a rebirth: the message was data without a known birth.
    std::optional<std::pair<std::string, std::string>> rebirth;
};

Delivered deliver_publish(session::Session& s, Delivery delivery);

}  // namespace mqtt_engine
