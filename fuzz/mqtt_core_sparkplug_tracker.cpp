// The Sparkplug B session tracker fed a run of messages: each is one topic byte (a node, device or
// STATE topic from a small set, so that births, data and deaths meet), a length byte and the payload.
// Nothing crashes, every bound holds, and every observation has a summary and the topic's kind.
#include <mqtt_engine/sparkplug_tracker.hpp>

#include <cstdlib>
#include <optional>

using namespace mqtt_engine;
using mqtt_core::sparkplug::MessageType;
using mqtt_core::sparkplug::SparkplugTopic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SparkplugTracker t;
    std::size_t at = 0;
    for (Time now = 0; at + 2 <= size; ++now) {
        const std::uint8_t pick = data[at];
        const std::size_t n = std::min<std::size_t>(data[at + 1], size - at - 2);
        std::span<const std::uint8_t> payload(data + at + 2, n);
        at += 2 + n;

        const auto type = static_cast<MessageType>(pick & 7);
        const std::string edge = pick & 0x08 ? "e2" : "e1";
        SparkplugTopic topic = pick & 0x40 ? SparkplugTopic::state(pick & 0x08 ? "h2" : "h1")
                               : mqtt_core::sparkplug::is_device_level(type)
                                   ? (pick & 0x20 ? SparkplugTopic{SparkplugTopic::Message{"g", type, edge, std::nullopt}}
                                                  : SparkplugTopic::device("g", type, edge, pick & 0x10 ? "d2" : "d1"))
                                   : SparkplugTopic::node("g", type, edge);
        const auto o = t.observe(topic, payload, now);
        if (o.summary.empty()) std::abort();
        if (o.kind != (topic.as_state() ? std::nullopt : std::optional<MessageType>(type))) std::abort();
        if (o.gap && o.gap->lost != static_cast<std::uint8_t>(o.gap->got - o.gap->expected)) std::abort();
    }
    for (const auto& [key, node] : t.nodes) {
        if (node.seq_gaps.size() > max_seq_gaps || node.ignored_deaths.size() > max_ignored_deaths) std::abort();
        for (const auto& m : node.metrics)
            if (m.history.size() > max_history) std::abort();
        for (const auto& [id, device] : node.devices) {
            if (id != device.device_id) std::abort();
            for (const auto& m : device.metrics)
                if (m.history.size() > max_history) std::abort();
        }
        if (node.born && node.death) std::abort();
    }
    return 0;
}
