// The rows the payload section of a topic's detail draws, as a pure model: which kind a payload is,
// a JSON document as an indented tree in document order, a Sparkplug B payload as its metrics table,
// and the bytes as text or as hex lines. Nothing is cached here; payload_facts.hpp holds what the
// drawing keeps per message.
#pragma once

#include <mqtt_ui/sparkplug/birth_lookup.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <mqtt_core/sparkplug/payload.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

enum class PayloadKind : std::uint8_t { Sparkplug = 0, Json = 1, Text = 2, Binary = 3 };

// "Sparkplug B", "JSON", "text" or "binary".
std::string_view payload_kind_name(PayloadKind kind);

// Sparkplug B for a Sparkplug message topic (a STATE topic is not one), else JSON when the bytes
// start like a document, else text when they are UTF-8, else binary.
PayloadKind payload_kind(std::string_view topic, std::span<const std::uint8_t> payload);
// The same, with the payload's UTF-8 validity already known.
PayloadKind payload_kind(std::string_view topic, std::span<const std::uint8_t> payload, bool utf8);

// One line of the JSON tree: how deep it sits (0 for the top level's members), its key (the
// member name, the decimal index inside an array, "$" for a scalar document) and the value's text
// ("{…}" or "[n]" for a branch).
struct JsonRow {
    std::size_t depth = 0;
    std::string key;
    views::ValueText value;
    friend bool operator==(const JsonRow&, const JsonRow&) = default;
};

// Every member and item of the document, parents before their children, in document order; a key
// given twice gives two rows. The parser already refuses nesting past its limit, so the walk is bounded.
std::vector<JsonRow> json_rows(const views::JsonValue& document);

// The edge node and device a Sparkplug message topic names, as the session knows them; none for
// any other topic or an owner the session has not seen.
const mqtt_engine::EdgeNodeState* topic_node(const mqtt_engine::ConnState& session, std::string_view topic);
const mqtt_engine::DeviceState* topic_device(const mqtt_engine::ConnState& session, std::string_view topic);


// One row of the Sparkplug metrics table.
struct MetricRow {
    std::string metric;           // own name, else the birth name for the alias, else "unknown"
    bool name_unknown = false;    // drawn in the warning colour
    std::string alias;            // decimal, or "—"
    std::string datatype;         // the schema's name, or "?"
    views::ValueText value;              // "null" for no value
    std::string timestamp;        // empty when the metric carries none
    friend bool operator==(const MetricRow&, const MetricRow&) = default;
};

// The metrics of `payload` in payload order; `birth` names and types the metrics that carry no
// name or datatype of their own (see `sparkplug::birth_metric`).
std::vector<MetricRow> metric_rows(const mqtt_core::sparkplug::Payload& payload, const sparkplug::MessageBirth& birth);

// "timestamp {} · seq {} · {} bytes protobuf"
std::string sparkplug_footer(const mqtt_core::sparkplug::Payload& payload, std::size_t length);

// The decoder's error as the Decoded view reports it:
// SpError { at: 12, message: "varint longer than 10 bytes" }
std::string sparkplug_error_text(const mqtt_core::sparkplug::pb::PbError& error);

// The payload as the Text view shows it; none when the bytes are not UTF-8.
std::optional<std::string> payload_text(std::span<const std::uint8_t> payload);

// One line of the hex dump: the offset as eight hex digits, up to 16 bytes spaced, and their
// printable ASCII (a dot for any other byte).
struct HexRow {
    std::string offset;
    std::string hex;
    std::string ascii;
    friend bool operator==(const HexRow&, const HexRow&) = default;
};

std::vector<HexRow> hex_rows(std::span<const std::uint8_t> payload);

}  // namespace mqtt_ui::topics
