// The payload section of a topic's detail: a heading with the payload's kind and size, the
// Decoded / Text / Hex switch (one choice for every topic, kept by the plug-in), and the body in
// the chosen view: a Sparkplug B payload as its metrics table, a JSON document as a tree, anything
// else as text; the text as it stands; the bytes in the hex view. `payload_body` is what the body
// shows, worked out from the last message alone, so that it can be checked without drawing.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/topic_maps/loaded.hpp>
#include <mqtt_ui/topics/payload_facts.hpp>
#include <mqtt_ui/topics/payload_rows.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

enum class BodyKind : std::uint8_t {
    Note,        // `note` with `glyph`, emphasised for a payload that does not decode
    TextBox,     // `text` in the framed text box
    Hex,         // the bytes in the hex view
    JsonTree,    // `json` as tree rows
    Metrics,     // `metrics` as the table, then `footer`
    NoMetrics,   // the note, then `footer`
};

// A metric row with the unit the topic maps give its name (empty when none does).
struct MetricLine {
    MetricRow row;
    std::string unit;
};

struct PayloadBody {
    BodyKind kind = BodyKind::Note;
    std::string_view glyph;
    std::string text;  // the note's text, or the text box's
    bool emphasis = false;
    std::optional<views::JsonValue> json;
    std::vector<MetricLine> metrics;
    std::string footer;  // "timestamp … · seq … · … bytes protobuf"
};

// The body of the payload section for the last message on `topic` in `view`. `node` is the topic's
// edge node, whose births name and type the metrics (see `sparkplug::birth_metric`); none when the
// session does not know it.
PayloadBody payload_body(std::string_view topic, const mqtt_engine::LastMessage& last, plugin::PayloadNotation view,
                         const mqtt_engine::EdgeNodeState* node, std::span<const topic_maps::TopicMap> maps);

// The unit of `name` on `topic` from the first loaded map that gives one.
std::optional<std::string> map_unit(std::span<const topic_maps::TopicMap> maps, std::string_view topic, std::string_view name);

// The text wrapped in a framed box filled with the field colour, 12 pt monospace.
void payload_text_box(tessel_ui::Ui& ui, std::string_view text);

struct PayloadSection {
    std::string_view topic;
    const mqtt_engine::LastMessage& last;
    plugin::PayloadNotation view = plugin::PayloadNotation::Decoded;  // the plug-in's choice
    const mqtt_engine::EdgeNodeState* node = nullptr;  // the topic's edge node, when the session knows it
    std::span<const topic_maps::TopicMap> maps;
    std::vector<plugin::MqttAction>& actions;         // a switch to another view goes out as SetNotation
    PayloadFactsCache* facts = nullptr;               // kept across frames; none works them out in this frame
};

// Heading, switch and body. A click on the switch shows the chosen view in the same frame.
void payload_section(tessel_ui::Ui& ui, const PayloadSection& in);

}  // namespace mqtt_ui::topics
