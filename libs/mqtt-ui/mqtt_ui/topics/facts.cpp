/*
 * Turns session state into the texts and rows of the detail pane. The clock comes in as `now_ms`,
 * so every age in one pass can be measured from the same moment. Topic names go through
 * `message_topic`, and payloads are decoded just for the retained-command text and the gateway
 * lag. `fact_rows` joins the smaller results, such as the rate and the lag, into rows in the order
 * they are drawn, leaving out a row whose fact does not apply.
 */
#include <mqtt_ui/topics/facts.hpp>

#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/topics/payload_rows.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::topics {
namespace {

namespace sp = mqtt_core::sparkplug;

// Copies the message out, because the pointer from `as_message` leads into the local parse result.
// A name that does not parse and one that parses as something other than a message both give none.
std::optional<sp::SparkplugTopic::Message> message_topic(std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    if (const auto* m = parsed ? parsed->as_message() : nullptr) return *m;
    return std::nullopt;
}

// "name = value" for each metric; a DataType past the schema's counts as unknown.
std::string metric_list(const sp::Payload& payload) {
    std::string out;
    for (const sp::Metric& m : payload.metrics) {
        // "null" stands both for a metric flagged as null and for one that carries no value; an
        // unnamed one of these reads "? = null".
        std::string value = "null";
        if (!m.is_null && m.value) {
            // A missing datatype falls back to Unknown as well, so the value is still shown.
            const sp::DataType type = m.datatype && *m.datatype <= sp::datatype::last_known ? *m.datatype : sp::datatype::Unknown;
            value = topic_maps::typed_value_text(sp::typed_value(*m.value, type), type).text;
        }
        if (!out.empty()) out += ", ";
        out += fmt::format("{} = {}", m.name.value_or("?"), value);
    }
    return out;
}

FactRow fact(std::string caption, std::string value, std::string comment, FactRow::Style style = FactRow::Style::Value,
             std::optional<std::uint32_t> subscription = std::nullopt) {
    return FactRow{std::move(caption), std::move(value), std::move(comment), style, subscription};
}

}  // namespace

// The message part comes from the name alone, so it can be set while both pointers are null. The
// pointers refer to the session's own records and must not be kept past them.
SparkplugLookup sparkplug_lookup(const mqtt_engine::ConnState& session, std::string_view topic) {
    return {message_topic(topic), topic_node(session, topic), topic_device(session, topic)};
}

std::string retained_command_message(std::string_view topic, std::span<const std::uint8_t> payload) {
    const auto m = message_topic(topic);
    std::string metrics;
    // A payload that does not decode, or decodes without metrics, leaves `metrics` empty, and the
    // sentence below then closes without its colon. The addressee after "for" is the device if the
    // topic names one, else the edge node, else a general wording.
    if (const auto decoded = sp::pb::decode_payload(payload); decoded && !decoded->metrics.empty())
        metrics = fmt::format("{} for {}", metric_list(*decoded), m && m->device_id ? *m->device_id : m ? m->edge_node_id : std::string("the edge node"));
    return fmt::format("The broker keeps this {} and hands it to {} on every reconnect{}{}. Sparkplug commands must never be retained.",
                       m ? sp::message_type_text(m->message_type) : std::string_view("command"),
                       m ? std::string_view(m->edge_node_id) : std::string_view("the edge node"), metrics.empty() ? "" : ": ", metrics);
}

// With a death at 60,000, a last message at 55,000 and now at 90,000, the device died 30,000 ms
// ago and its values are 35,000 ms old. Without a last message the age is left out.
BannerTexts dead_device_texts(const mqtt_engine::DeviceState& device, std::int64_t now_ms) {
    const std::int64_t died = device.death ? std::int64_t(*device.death) : now_ms;
    const std::string old = device.last_message ? fmt::format(", {} old", views::format_duration_ms(now_ms - std::int64_t(*device.last_message))) : std::string();
    return {fmt::format("{} is dead.", device.device_id),
            fmt::format("DDEATH at {} ({} ago): the gateway lost the controller. The values below are the last ones published{}.",
                        views::format_clock_ms(died), views::format_duration_ms(now_ms - died), old)};
}

// The divisor is the full window however young the topic is: 45 arrivals give 1.5 per second, and
// 10 arrivals within a topic's first two seconds give 0.33, not 5.
double recent_rate(const mqtt_engine::TopicEntry& topic, std::int64_t now_ms) {
    return double(mqtt_engine::topic_arrivals(topic, now_ms, 30'000)) * 1000.0 / 30'000.0;
}

// The type is checked before the payload is decoded, so other topics do not pay for decoding.
std::optional<std::uint64_t> gateway_lag_ms(std::string_view topic, std::span<const std::uint8_t> payload) {
    const auto m = message_topic(topic);
    if (!m || m->message_type != sp::MessageType::DData) return std::nullopt;
    const auto decoded = sp::pb::decode_payload(payload);
    if (!decoded || decoded->metrics.empty() || !decoded->timestamp || !decoded->metrics.front().timestamp) return std::nullopt;
    const std::uint64_t sent = *decoded->timestamp, read = *decoded->metrics.front().timestamp;
    // Both times are unsigned, so an earlier payload time would wrap to a huge lag. Equal times
    // pass and give 0; 1,000,250 less 1,000,000 gives 250.
    if (sent < read) return std::nullopt;
    return sent - read;
}

std::vector<FactRow> fact_rows(const mqtt_engine::ConnState& session, const mqtt_engine::TopicEntry& topic, std::int64_t now_ms) {
    std::vector<FactRow> rows;
    if (!topic.last) return rows;
    const mqtt_engine::LastMessage& last = *topic.last;
    // Made signed before the subtraction, so a message stamped slightly after `now_ms` gives a
    // small negative age rather than a wrapped one.
    const std::int64_t at = std::int64_t(last.time_ms);
    rows.push_back(fact("Received", views::format_time_ms(at), fmt::format(" \u00b7 {} ago", views::format_duration_ms(now_ms - at))));

    std::string kept;
    // `topic.retained` speaks of the topic and `last.retain` of the last message alone. They
    // differ when a broker passes a newly published retained message to an existing subscription
    // with the flag cleared.
    if (topic.retained) kept = last.retain ? " \u00b7 the broker's retained copy" : " \u00b7 retained on the broker, forwarded live with RETAIN 0";
    rows.push_back(fact("QoS \u00b7 retain", fmt::format("{} \u00b7 RETAIN {}", last.qos, last.retain ? 1 : 0), std::move(kept)));

    const auto matching = mqtt_engine::matching_subscriptions(session.subscriptions, topic.topic);
    // With no match this dash is the only subscription row, as the loop below then runs zero
    // times.
    if (matching.empty()) rows.push_back(fact("Subscriptions", "\u2014", {}, FactRow::Style::Muted));
    for (std::size_t i = 0; i < matching.size(); ++i) {
        const mqtt_engine::SubscriptionItem& sub = *matching[i];
        // Only the first match carries the caption, so the rows read as one group. `sub.id` goes
        // along as the target that a click opens.
        rows.push_back(fact(i == 0 ? "Subscriptions" : "", fmt::format("{} {}", sub.id ? std::to_string(*sub.id) : std::string(), sub.filter), {},
                        FactRow::Style::Link, sub.id));
    }

    // The two figures cover different spans: the topic's message count, and the rate of the last
    // 30 seconds.
    rows.push_back(fact("Messages", hvx_core::thousands::grouped(topic.count),
                    fmt::format(" \u00b7 {:.1f}/s \u00b7 last 30 s", recent_rate(topic, now_ms))));

    if (const auto lag = gateway_lag_ms(topic.topic, last.payload))
        rows.push_back(fact("Gateway lag", fmt::format("{} ms", *lag), " \u00b7 payload timestamp \u2212 metric timestamp (the source read)"));

    for (const mqtt_core::Property& p : last.properties) {
        // The payload section names the payload's kind instead.
        if (p.get_if<mqtt_core::PayloadFormatIndicator>()) continue;
        // A property that occurs several times, as User Property may, gets a row for each
        // occurrence. The identifier is shown in two hex digits, so 35 reads 0x23.
        rows.push_back(fact(std::string(p.name()), p.value_text(), fmt::format(" 0x{:02X}", p.identifier())));
    }
    return rows;
}

}  // namespace mqtt_ui::topics
