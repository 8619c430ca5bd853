// The simulator's two JSON publishers: json-pub-1 sends a slow temperature curve over MQTT 3.1.1 at
// QoS 1, json-pub-2 a noisy flow over MQTT 5 at QoS 0. Their tick count and random numbers carry
// over reconnects, so a curve continues where it was after the broker comes back.
#pragma once

#include <mqtt_engine/sim/prng.hpp>
#include <mqtt_engine/sim/sim.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace mqtt_engine::sim {

struct JsonPublisherSettings {
    std::string_view client_id;
    std::string_view topic;
    std::uint64_t base_period_ms = 0;
    mqtt_core::Version version = mqtt_core::Version::V5;
    bool qos1 = false;
    std::uint64_t seed = 0;
};

// Publisher 1 or 2.
const JsonPublisherSettings& json_publisher_settings(int n);

// The payload of tick `k` of publisher n with the draw `r` of that tick's step.
std::string json_payload(int n, std::uint64_t k, double r);

// The task of publisher n; runs until it is aborted.
asio::awaitable<void> json_publisher(std::shared_ptr<SimShared> shared, int n);

}  // namespace mqtt_engine::sim
