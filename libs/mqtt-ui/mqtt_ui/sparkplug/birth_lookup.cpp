/*
 * Finds the metric state that belongs to a metric in a message: `message_birth` picks where to
 * look and `birth_metric` searches there. Results point into the node's state and are valid only
 * as long as it is unchanged.
 */
#include <mqtt_ui/sparkplug/birth_lookup.hpp>

#include <algorithm>

namespace mqtt_ui::sparkplug {

namespace sp = mqtt_core::sparkplug;

// The node's own metrics win over its devices'; null when neither has the alias.
const mqtt_engine::MetricState* metric_by_alias(const mqtt_engine::EdgeNodeState& node, std::uint64_t alias) {
    const auto in = [&](const std::vector<mqtt_engine::MetricState>& metrics) -> const mqtt_engine::MetricState* {
        const auto found = std::find_if(metrics.begin(), metrics.end(), [&](const auto& m) { return m.alias == alias; });
        return found == metrics.end() ? nullptr : &*found;
    };
    if (const auto* own = in(node.metrics)) return own;
    for (const auto& [name, device] : node.devices)
        if (const auto* found = in(device.metrics)) return found;
    return nullptr;
}

MessageBirth message_birth(const mqtt_engine::EdgeNodeState* node, const sp::SparkplugTopic::Message& message) {
    if (!node) return {};
    if (!message.device_id) return {node, &node->metrics};
    const auto device = node->devices.find(*message.device_id);
    // An unknown device leaves `owner` null but keeps the node, so an alias can still be resolved.
    return {node, device == node->devices.end() ? nullptr : &device->second.metrics};
}

const mqtt_engine::MetricState* birth_metric(const MessageBirth& birth, const sp::Metric& metric) {
    if (metric.name && birth.owner) {
        const auto& born = *birth.owner;
        const auto named = std::find_if(born.begin(), born.end(), [&](const auto& m) { return m.name == *metric.name; });
        if (named != born.end()) return &*named;
    }
    // Reached also when a name was given but not found.
    if (metric.alias && birth.node) return metric_by_alias(*birth.node, *metric.alias);
    return nullptr;
}

}  // namespace mqtt_ui::sparkplug
