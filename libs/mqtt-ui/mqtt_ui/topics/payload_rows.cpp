/*
 * Turns payload bytes and parsed documents into plain rows and strings for drawing. When a kind is
 * chosen the topic is tested before the bytes, and the same topic parse leads to the node and
 * device in the session. Metric rows join each metric with its birth record to fill in a missing
 * name or datatype. No state is kept here, and the node and device pointers lead into the
 * session's own containers.
 */
#include <mqtt_ui/topics/payload_rows.hpp>

#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/topic_maps/check.hpp>

#include <hvx_core/json_quote.hpp>
#include <hvx_core/utf8.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/text.hpp>
#include <mqtt_core/wire_field.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace mqtt_ui::topics {

namespace sp = mqtt_core::sparkplug;
using mqtt_core::text::as_chars;

namespace {

bool is_message_topic(std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    return parsed && std::holds_alternative<sp::SparkplugTopic::Message>(parsed->shape);
}

// Walks depth first, adding a member's row before descending into it. The document {"a":[5,6]}
// gives "a" at depth 0, then "0" and "1" at depth 1. A scalar adds nothing, which ends the
// recursion.
void add_json_rows(std::vector<JsonRow>& rows, const views::JsonValue& value, std::size_t depth) {
    if (const auto* object = std::get_if<views::JsonValue::Object>(&value.value)) {
        for (const auto& member : object->members) {
            rows.push_back({depth, member.first, views::json_value_text(member.second, false)});
            add_json_rows(rows, member.second, depth + 1);
        }
    } else if (const auto* array = std::get_if<views::JsonValue::Array>(&value.value)) {
        for (std::size_t i = 0; i < array->items.size(); ++i) {
            rows.push_back({depth, std::to_string(i), views::json_value_text(array->items[i], false)});
            add_json_rows(rows, array->items[i], depth + 1);
        }
    }
}

// A code above the last known one counts as absent, so metric_rows can fall back to the birth's
// datatype and, failing that, to "?".
std::optional<sp::DataType> known(std::optional<sp::DataType> code) {
    if (code && *code <= sp::datatype::last_known) return code;
    return std::nullopt;
}

}  // namespace

std::string_view payload_kind_name(PayloadKind kind) {
    switch (kind) {
        case PayloadKind::Sparkplug: return "Sparkplug B";
        case PayloadKind::Json: return "JSON";
        case PayloadKind::Text: return "text";
        // Binary shares the final return, which also covers a value outside the enum.
        case PayloadKind::Binary: break;
    }
    return "binary";
}

PayloadKind payload_kind(std::string_view topic, std::span<const std::uint8_t> payload) {
    return payload_kind(topic, payload, hvx_core::utf8::valid(as_chars(payload)));
}

PayloadKind payload_kind(std::string_view topic, std::span<const std::uint8_t> payload, bool utf8) {
    // The topic alone decides here: bytes that do not decode still count as Sparkplug, and the
    // Decoded view then reports the decoder's error.
    if (is_message_topic(topic)) return PayloadKind::Sparkplug;
    if (mqtt_core::looks_like_json(payload)) return PayloadKind::Json;
    return utf8 ? PayloadKind::Text : PayloadKind::Binary;
}

std::vector<JsonRow> json_rows(const views::JsonValue& document) {
    std::vector<JsonRow> rows;
    const bool branch = std::holds_alternative<views::JsonValue::Object>(document.value) ||
                        std::holds_alternative<views::JsonValue::Array>(document.value);
    // The walk below adds nothing for a scalar, so its single row is made here. An empty object or
    // array gives no rows at all.
    if (!branch) rows.push_back({0, "$", views::json_value_text(document, false)});
    add_json_rows(rows, document, 0);
    return rows;
}

const mqtt_engine::EdgeNodeState* topic_node(const mqtt_engine::ConnState& session, std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    const auto* message = parsed ? parsed->as_message() : nullptr;
    if (!message) return nullptr;
    const auto found = session.sparkplug.nodes.find({message->group_id, message->edge_node_id});
    return found == session.sparkplug.nodes.end() ? nullptr : &found->second;
}

const mqtt_engine::DeviceState* topic_device(const mqtt_engine::ConnState& session, std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    const auto* message = parsed ? parsed->as_message() : nullptr;
    const mqtt_engine::EdgeNodeState* node = topic_node(session, topic);
    // The node is tested first on purpose: topic_node parses the same topic, so a node that was
    // found proves that message is not null. A message topic without a device part ends here as
    // well.
    if (!node || !message->device_id) return nullptr;
    const auto found = node->devices.find(*message->device_id);
    return found == node->devices.end() ? nullptr : &found->second;
}

std::vector<MetricRow> metric_rows(const sp::Payload& payload, const sparkplug::MessageBirth& birth) {
    std::vector<MetricRow> rows;
    rows.reserve(payload.metrics.size());
    for (const auto& metric : payload.metrics) {
        const mqtt_engine::MetricState* born = sparkplug::birth_metric(birth, metric);
        MetricRow row;
        // Presence decides, not content: a name that is present but empty is kept, and the birth
        // is not asked.
        if (metric.name) row.metric = *metric.name;
        else if (born) row.metric = born->name;
        else {
            row.metric = "unknown";
            row.name_unknown = true;
        }
        row.alias = metric.alias ? std::to_string(*metric.alias) : "\u2014";
        auto datatype = known(metric.datatype);
        if (!datatype && born) datatype = known(born->datatype);
        row.datatype = datatype ? sp::datatype_name(*datatype) : "?";
        // The null flag wins even when the metric also carries a value.
        if (metric.is_null || !metric.value) row.value = {"null", views::ValueClass::Null};
        else {
            // The type, which may come from the birth, decides how the raw value is read, so it
            // has to be settled before this step.
            const sp::DataType type = datatype.value_or(sp::datatype::Unknown);
            row.value = topic_maps::typed_value_text(sp::typed_value(*metric.value, type), type);
        }
        if (metric.timestamp) row.timestamp = views::format_time_ms(static_cast<std::int64_t>(*metric.timestamp));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string sparkplug_footer(const sp::Payload& payload, std::size_t length) {
    const std::string stamp =
        payload.timestamp ? views::format_time_ms(static_cast<std::int64_t>(*payload.timestamp)) : "\u2014";
    // Tests presence, so a seq of 0 shows as "0" and not as "none".
    const std::string seq = payload.seq ? std::to_string(*payload.seq) : "none";
    return fmt::format("timestamp {} \u00b7 seq {} \u00b7 {} bytes protobuf", stamp, seq, length);
}

std::string sparkplug_error_text(const sp::pb::PbError& error) {
    return fmt::format("SpError {{ at: {}, message: {} }}", error.at, hvx_core::json::quoted(error.message));
}

std::optional<std::string> payload_text(std::span<const std::uint8_t> payload) {
    const auto text = as_chars(payload);
    if (!hvx_core::utf8::valid(text)) return std::nullopt;
    return std::string(text);
}

std::vector<HexRow> hex_rows(std::span<const std::uint8_t> payload) {
    constexpr std::size_t per_row = 16;
    std::vector<HexRow> rows;
    for (std::size_t start = 0; start < payload.size(); start += per_row) {
        // The last row takes what is left: 20 bytes give a row at 00000000 with 16 bytes and one
        // at 00000010 with 4. An empty payload never enters the loop.
        const auto line = payload.subspan(start, std::min(per_row, payload.size() - start));
        HexRow row{fmt::format("{:08x}", start), mqtt_core::hex_spaced(line), {}};
        // The range stops before 0x7f because DEL is a control character.
        for (const auto byte : line) row.ascii.push_back(byte >= 0x20 && byte < 0x7f ? static_cast<char>(byte) : '.');
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace mqtt_ui::topics
