/*
 * Reduces drawn topics and arriving messages to the same string keys, so deciding whether a
 * message wakes a view comes down to a set lookup. The breadth of the message's effect picks which
 * of the two sets is searched.
 */
#include <mqtt_engine/sparkplug_wake.hpp>

namespace mqtt_engine::shared {

namespace sp = mqtt_core::sparkplug;

std::string sender_key(const sp::SparkplugTopic::Message& message, bool with_device) {
    std::string key = message.group_id;
    key += '/';
    key += message.edge_node_id;
    if (with_device && message.device_id) {
        key += '/';
        key += *message.device_id;
    }
    return key;
}

DrawnSenders DrawnSenders::of(const std::set<std::string, std::less<>>& topics) {
    DrawnSenders out;
    for (const std::string& topic : topics) {
        const auto parsed = sp::SparkplugTopic::parse(topic);
        const auto* m = parsed ? parsed->as_message() : nullptr;
        if (!m) continue;
        // A DDATA topic of device d1 on node e1 in group g adds "g/e1" here and "g/e1/d1" below;
        // an NDATA topic of e1 adds "g/e1" to both.
        out.nodes.insert(sender_key(*m, false));
        out.senders.insert(sender_key(*m, true));
    }
    return out;
}

bool sparkplug_reaches(const sp::SparkplugTopic& message, bool first_of_node, const DrawnSenders& drawn) {
    const auto* m = message.as_message();
    if (!m || drawn.nodes.empty()) return false;
    using T = sp::MessageType;
    // DDEATH is left out on purpose, so it falls through to the device's own key.
    const bool whole_node = first_of_node || m->message_type == T::NBirth || m->message_type == T::NDeath ||
                            m->message_type == T::DBirth;
    if (whole_node) return drawn.nodes.contains(sender_key(*m, false));
    return drawn.senders.contains(sender_key(*m, true));
}

}  // namespace mqtt_engine::shared
