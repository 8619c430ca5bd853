// The birth records a Sparkplug message's metrics are named and typed from: data messages usually
// leave the datatype out, and may leave the name out too (an alias stands for it), so the views look
// each metric up in the births the session's tracker keeps.
#pragma once

#include <mqtt_engine/sparkplug_tracker.hpp>

#include <mqtt_core/sparkplug/payload.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <cstdint>
#include <vector>

namespace mqtt_ui::sparkplug {

// The birth metric carrying `alias`: the node's own first, then each device's in name order.
const mqtt_engine::MetricState* metric_by_alias(const mqtt_engine::EdgeNodeState& node, std::uint64_t alias);

// The births one Sparkplug message's metrics come from: its edge node's, whose own metrics and
// devices' metrics share one alias space, and its owner's (the device's for a device message, the
// node's for a node message), where names are looked up, as a name may repeat across devices.
// Either is none when the session has not seen that node or device.
struct MessageBirth {
    const mqtt_engine::EdgeNodeState* node = nullptr;
    const std::vector<mqtt_engine::MetricState>* owner = nullptr;
};
MessageBirth message_birth(const mqtt_engine::EdgeNodeState* node, const mqtt_core::sparkplug::SparkplugTopic::Message& message);

// The birth metric `metric` stands for: the owner's birth metric of its name, else the node's birth
// metric of its alias; none when neither is known. Data messages usually leave the datatype out (and
// may leave the name out too), so the birth's applies.
const mqtt_engine::MetricState* birth_metric(const MessageBirth& birth, const mqtt_core::sparkplug::Metric& metric);

}  // namespace mqtt_ui::sparkplug
