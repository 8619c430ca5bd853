// What a server says about itself in the standard Server object: its state and clocks, build
// information, operation limits and diagnostic counters, read as 25 values in one Read, plus the
// two figures the Read itself gives: its round trip and the offset of the server's clock.
#pragma once

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/wall_time.hpp>

#include <opc_core/node_id.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::server {

struct OperationLimit {
    std::string_view name;
    std::uint32_t node = 0;  // numeric identifier in namespace 0
    std::optional<std::uint32_t> value;
    friend bool operator==(const OperationLimit&, const OperationLimit&) = default;
};

struct DiagnosticCounter {
    std::string_view label;
    std::string_view caption;  // may be empty
    std::uint32_t node = 0;
    std::uint32_t value = 0;  // 0 when the node gave no usable value
    friend bool operator==(const DiagnosticCounter&, const DiagnosticCounter&) = default;
};

struct ServerNodesFacts {
    std::optional<std::int64_t> start_time;     // Unix milliseconds
    std::optional<std::int64_t> clock_offset;   // ms, the server's clock minus ours
    std::optional<double> min_sample_rate;
    std::string state_name;
    std::vector<OperationLimit> operation_limits;  // in the limits table's order
    std::vector<DiagnosticCounter> diagnostics;    // in the counters table's order
    std::optional<std::string> build_number;
    std::optional<std::string> software_version;
    std::optional<std::string> product_uri;
    std::optional<std::string> manufacturer_name;
    std::optional<std::string> product_name;
    std::optional<std::string> server_uri;
    std::chrono::steady_clock::time_point read_at;
    double round_trip_ms = 0;
    std::optional<std::uint8_t> service_level;
    bool running = false;
    std::optional<bool> diagnostics_enabled;
    friend bool operator==(const ServerNodesFacts&, const ServerNodesFacts&) = default;
};

struct ServerNodesNotRead {
    friend bool operator==(const ServerNodesNotRead&, const ServerNodesNotRead&) = default;
};
struct ServerNodesReading {
    friend bool operator==(const ServerNodesReading&, const ServerNodesReading&) = default;
};
struct ServerNodesFailed {
    std::string text;
    friend bool operator==(const ServerNodesFailed&, const ServerNodesFailed&) = default;
};
using ServerNodesRead = std::variant<ServerNodesNotRead, ServerNodesReading, ServerNodesFailed, ServerNodesFacts>;

// The 25 nodes in the order they are read: state, clocks, service level, namespaces, server array,
// the five build texts, the minimum sample rate, the diagnostics flag, the limits, the counters.
std::vector<opc_core::NodeId> server_node_ids();

// When the answer came, by both clocks, and when the Read went out.
struct AnswerTimes {
    std::chrono::steady_clock::time_point sent;
    std::chrono::steady_clock::time_point arrived;
    opc_engine::WallTime arrived_wall;
};

// The facts of an answered Read; a node that is missing or answered Bad leaves its member absent,
// "Unknown" or 0.
ServerNodesFacts server_nodes_facts(const std::vector<opc_engine::engine::shared::ReadValue>& values,
                                    const AnswerTimes& times);

}  // namespace opc_ui::server
