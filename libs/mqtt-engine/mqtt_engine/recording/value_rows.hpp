// Which values.csv rows a payload gives: one per JSON leaf (at most 32), one per Sparkplug B metric
// (named through the node's births when it carries only an alias), one for plain text or bytes; and
// the snapshot rows written when a recording starts.
#pragma once

#include <mqtt_engine/recording/rows.hpp>
#include <mqtt_engine/sparkplug_tracker.hpp>

#include <hvx_core/json_tree.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace mqtt_engine::recording {

inline constexpr std::size_t max_json_leaves = 32;
inline constexpr std::size_t json_flatten_depth = 4;

struct JsonLeaf {
    std::string path;
    std::string text;
    std::optional<double> number;
    friend bool operator==(const JsonLeaf&, const JsonLeaf&) = default;
};

// The last message of one topic as a recording's start finds it.
struct TopicSnapshot {
    std::string topic;
    std::vector<std::uint8_t> payload;
    std::uint64_t time_ms = 0;
};

void flatten_json(const hvx_core::json::Node& value, const std::string& path, std::size_t depth, std::vector<JsonLeaf>& out);

// "2024-05-01T12:00:00.5Z", "2024-05-01 12:00:00+01:00": milliseconds since 1970, or none.
std::optional<std::int64_t> parse_time_text(std::string_view text);

const EdgeNodeState* find_node_births(const SparkplugTracker& state, std::string_view group, std::string_view node);
const MetricState* find_birth_metric(const EdgeNodeState& node, std::optional<std::string_view> device, std::string_view name);
bool is_sparkplug_topic(std::string_view topic);

// A received Sparkplug B message first updates `state`, so that a birth names its own aliases.
std::vector<ValueRow> publish_value_rows(SparkplugTracker& state, std::string_view topic, std::span<const std::uint8_t> payload,
                                         std::int64_t time_ms, std::string_view dir, bool inbound);

std::vector<ValueRow> snapshot_rows(const SparkplugTracker& state, const std::vector<TopicSnapshot>& last);

}  // namespace mqtt_engine::recording
