/*
 * Builds the one-line preview of a payload by trying readings in a fixed order: empty, Sparkplug
 * message, bytes that are not UTF-8, JSON object, plain text. The first that fits appends its
 * coloured pieces to the job and ends the search. The topic alone decides whether the Sparkplug
 * reading applies; the other readings rest on the payload's facts, which the caller may keep so
 * that the work is not repeated.
 */
#include <mqtt_ui/views/payload_preview.hpp>

#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/sparkplug/birth_lookup.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/text.hpp>
#include <mqtt_core/wire_field.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::views {
namespace {

namespace sp = mqtt_core::sparkplug;
using mqtt_core::text::as_chars;
using tessel_ui::Colour;
using tessel_ui::TextJob;

// Limits that keep a preview short however large the payload is: metrics and JSON members shown,
// characters per member value and of plain text, and bytes of hex.
constexpr std::size_t preview_metrics = 3;
constexpr std::size_t preview_members = 4;
constexpr std::size_t member_value_chars = 24;
constexpr std::size_t text_chars = 60;
constexpr std::size_t hex_bytes = 12;

void piece(TextJob& job, std::string_view text, Colour colour) {
    job.append(text, 0, tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(12), colour));
}


// Null without a tracker or when it has not seen this edge node; the preview then goes on without
// that node's state.
const mqtt_engine::EdgeNodeState* node_of(const mqtt_engine::SparkplugTracker* nodes, const sp::SparkplugTopic::Message& m) {
    if (!nodes) return nullptr;
    const auto found = nodes->nodes.find({m.group_id, m.edge_node_id});
    return found == nodes->nodes.end() ? nullptr : &found->second;
}

void sparkplug_preview(TextJob& job, const mqtt_engine::SparkplugTracker* nodes, const sp::SparkplugTopic::Message& m,
                       const topics::PayloadFacts::Decoded& decoded, const tessel_ui::theme::Colours& c) {
    if (!decoded) return piece(job, "bad protobuf", c.bad);
    // A death is shown by its sequence number instead of its metrics: the bdSeq when one is found,
    // else the payload's own seq, with 0 standing in for a missing one.
    if (m.message_type == sp::MessageType::NDeath || m.message_type == sp::MessageType::DDeath) {
        piece(job, sp::message_type_text(m.message_type), c.warn);
        piece(job, " ", c.text);
        if (const auto bd_seq = sp::find_bd_seq(decoded->metrics)) piece(job, fmt::format("bdSeq {}", *bd_seq), c.text_muted);
        else piece(job, fmt::format("seq {}", decoded->seq.value_or(0)), c.text_muted);
        return;
    }
    const sparkplug::MessageBirth birth = sparkplug::message_birth(node_of(nodes, m), m);
    const std::size_t shown = std::min(decoded->metrics.size(), preview_metrics);
    for (std::size_t i = 0; i < shown; ++i) {
        const sp::Metric& metric = decoded->metrics[i];
        const mqtt_engine::MetricState* born = sparkplug::birth_metric(birth, metric);
        std::string name;
        // The message's own name wins over the birth's. With neither, the alias number stands in,
        // as "alias 7".
        if (metric.name) name = *metric.name;
        else if (born) name = born->name;
        else name = fmt::format("alias {}", metric.alias.value_or(0));
        sp::DataType type = sp::datatype::Unknown;
        // A type number above the last known one is ignored like a missing one, so the birth's
        // type is used, or Unknown when the birth has none.
        if (metric.datatype && *metric.datatype <= sp::datatype::last_known) type = *metric.datatype;
        else if (born && born->datatype) type = *born->datatype;
        // The null test comes first because the value is dereferenced in the other branch. The
        // type found above decides how the raw value is read.
        const ValueText value = metric.is_null || !metric.value ? ValueText{"null", ValueClass::Null}
                                                                : topic_maps::typed_value_text(sp::typed_value(*metric.value, type), type);
        if (i > 0) piece(job, " ", c.text);
        piece(job, name, c.text_muted);
        piece(job, " ", c.text);
        piece(job, value.text, value_colour(c, value.cls));
    }
    // Tells how many metrics were left out: with 5 metrics, three are shown and " +2" follows.
    if (decoded->metrics.size() > preview_metrics) piece(job, fmt::format(" +{}", decoded->metrics.size() - preview_metrics), c.text_muted);
}

void text_preview(TextJob& job, std::span<const std::uint8_t> payload, const std::optional<JsonValue>& doc,
                  const tessel_ui::theme::Colours& c) {
    // Only a JSON object is shown by members. An array, a number or another JSON value falls
    // through to the plain text below.
    if (doc) {
        if (const auto* object = std::get_if<JsonValue::Object>(&doc->value)) {
            const std::size_t shown = std::min(object->members.size(), preview_members);
            for (std::size_t i = 0; i < shown; ++i) {
                const ValueText value = json_value_text(object->members[i].second, true);
                if (i > 0) piece(job, " ", c.text);
                piece(job, object->members[i].first, c.text_muted);
                piece(job, " ", c.text);
                // Cut by Unicode scalars and not bytes, so that a long value does not end inside a
                // multi-byte character.
                piece(job, hvx_core::utf8::take_scalars(value.text, member_value_chars), value_colour(c, value.cls));
            }
            return;
        }
    }
    // Cut first and then copied, so only the short start is allocated and changed; line feeds
    // become spaces to keep the preview on one line.
    std::string start(hvx_core::utf8::take_scalars(as_chars(payload), text_chars));
    std::replace(start.begin(), start.end(), '\n', ' ');
    piece(job, start, value_colour(c, ValueClass::Text));
}

}  // namespace

TextJob payload_preview(const mqtt_engine::SparkplugTracker* nodes, std::string_view topic, std::span<const std::uint8_t> payload,
                        const tessel_ui::theme::Colours& c) {
    // These facts last for this call only. Callers that draw the same payload again should keep
    // their own and use the other overload.
    topics::PayloadFacts facts = topics::payload_facts(topic, payload);
    return payload_preview(nodes, topic, payload, c, facts);
}

TextJob payload_preview(const mqtt_engine::SparkplugTracker* nodes, std::string_view topic, std::span<const std::uint8_t> payload,
                        const tessel_ui::theme::Colours& c, topics::PayloadFacts& facts) {
    TextJob job;
    // Tested before the topic is looked at, so an empty payload on a Sparkplug topic reads "empty"
    // and is never decoded.
    if (payload.empty()) {
        piece(job, "empty", c.text_muted);
        return job;
    }
    const auto parsed = sp::SparkplugTopic::parse(topic);
    // A topic can parse as Sparkplug without being a message; it then goes on to the hex and text
    // readings like any other topic.
    if (const auto* m = parsed ? parsed->as_message() : nullptr) {
        sparkplug_preview(job, nodes, *m, topics::sparkplug_payload(facts, payload), c);
        return job;
    }
    if (!facts.utf8) {
        // The min is required: asking a span for more than it holds is undefined, and a payload
        // may be shorter than 12 bytes.
        std::string hex = mqtt_core::hex_spaced(payload.first(std::min(payload.size(), hex_bytes)));
        std::transform(hex.begin(), hex.end(), hex.begin(), [](char ch) { return hvx_core::ascii::to_lower(ch); });
        piece(job, hex, c.text_muted);
        return job;
    }
    text_preview(job, payload, facts.json, c);
    return job;
}

}  // namespace mqtt_ui::views
