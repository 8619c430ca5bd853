// The simulator's Sparkplug B edge node: NBIRTH and two DBIRTHs, DDATA of a pump and a tank, the
// Rebirth command, and two faults (every 7th DDATA lost; the connection cut so that the broker
// publishes the node's NDEATH will). A live, well-behaved node to test host applications against.
#pragma once

#include <mqtt_engine/sim/prng.hpp>
#include <mqtt_engine/sim/sim.hpp>

#include <mqtt_core/sparkplug/payload.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mqtt_engine::sim {

class SimClient;

struct BenchMetric {
    std::string_view name;
    mqtt_core::sparkplug::DataType datatype = 0;
    double base = 0;
    double variation = 0;
};

struct BenchDevice {
    std::string_view name;
    std::uint64_t first_alias = 0;  // the metrics' aliases count on from here in table order
    std::span<const BenchMetric> metrics;
};

// A table value as its datatype carries it: Float at two decimals, Double at three, Boolean from 0.5
// up, any other type a rounded, saturated integer (NaN: 0). Halves round away from zero.
mqtt_core::sparkplug::TypedValue convert_value(double x, mqtt_core::sparkplug::DataType datatype);

// spBv1.0/{group}/{type}/{node}[/{device}].
std::string topic_text(std::string_view group, mqtt_core::sparkplug::MessageType type, std::string_view node,
                       std::optional<std::string_view> device = std::nullopt);

// What the node keeps across reconnects.
struct NodeState {
    std::string group_id;
    std::string edge_node_id;
    std::uint8_t bd_seq = 0;         // of the current connection
    std::uint8_t seq = 0;            // wraps from 255 to 0
    std::uint64_t ddata_count = 0;   // since the task started, both devices together
    Prng prng{23};
};

// One Sparkplug message about to be published.
struct SparkplugMessage {
    std::string topic;
    mqtt_core::sparkplug::Payload payload;
};

// The NDEATH will of a connection with this bdSeq.
SparkplugMessage death_message(const NodeState& node, std::uint64_t now_ms);
// NBIRTH (seq 0) and the DBIRTHs in table order; seq counts on from there.
std::vector<SparkplugMessage> birth_messages(NodeState& node, std::uint64_t now_ms);
// One DDATA of device 0 or 1; takes its seq and its draws.
SparkplugMessage device_data_message(NodeState& node, std::size_t device, std::uint64_t now_ms);

// Publishes the births; the result is that of the NBIRTH.
bool publish_births(NodeState& node, SimClient& client);
// Builds one DDATA and publishes it, or, with `drop` set and the DDATA count a multiple of 7, loses
// it (true): the seq it took leaves a gap.
bool publish_device_data(NodeState& node, SimClient& client, std::size_t device, bool drop);

// Whether a command payload asks for a rebirth: a metric named exactly "Node Control/Rebirth" that
// reads Boolean true.
bool asks_rebirth(std::span<const std::uint8_t> payload);

// The node's task; runs until it is aborted.
asio::awaitable<void> edge_node(std::shared_ptr<SimShared> shared);

}  // namespace mqtt_engine::sim
