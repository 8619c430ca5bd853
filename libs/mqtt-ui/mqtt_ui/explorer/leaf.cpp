// The badges, value preview and menu of the explorer's topic rows. See explorer_leaf.hpp.
#include <mqtt_ui/explorer/leaf.hpp>

#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/thousands.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::explorer {
namespace {

namespace sp = mqtt_core::sparkplug;
namespace icons = tessel_ui::icons;

// Float and Double are caught here and rounded to one decimal, so 21.46 reads "21.5"; values of
// other types are worded by the topic maps, which need the metric's datatype for it.
std::string metric_text(const sp::TypedValue& value, sp::DataType datatype) {
    if (const auto* f = std::get_if<sp::TypedValue::Float>(&value.value)) return fmt::format("{:.1f}", f->value);
    if (const auto* d = std::get_if<sp::TypedValue::Double>(&value.value)) return fmt::format("{:.1f}", d->value);
    return topic_maps::typed_value_text(value, datatype).text;
}

// Looks up the node by group and edge node, then the device within it; an unknown node, an unknown
// device or a device without metrics gives an empty preview.
Preview device_preview(const sp::SparkplugTopic::Message& m, const mqtt_engine::SparkplugTracker& sparkplug) {
    const auto node = sparkplug.nodes.find(std::pair(m.group_id, m.edge_node_id));
    if (node == sparkplug.nodes.end()) return {};
    // `device_id` is dereferenced unchecked: `sparkplug_preview` calls this only after it has
    // found one.
    const auto device = node->second.devices.find(*m.device_id);
    if (device == node->second.devices.end()) return {};
    const auto& metrics = device->second.metrics;
    if (metrics.empty()) return {};
    const auto named = std::find_if(metrics.begin(), metrics.end(), [](const auto& x) { return x.name == "temp_room"; });
    // `front()` is valid because an empty metric list has returned above.
    const mqtt_engine::MetricState& metric = named != metrics.end() ? *named : metrics.front();
    // A chosen metric without a current value ends the search; no other metric is tried in its
    // place.
    if (!metric.current.value) return {};
    // A dead device still shows the value the tracker holds, and the kind tells the row to mark
    // it.
    return {metric_text(*metric.current.value, metric.datatype.value_or(sp::datatype::Unknown)),
            device->second.born ? PreviewKind::Plain : PreviewKind::DeadDevice};
}

Preview sparkplug_preview(const sp::SparkplugTopic::Message& m, const mqtt_engine::SparkplugTracker& sparkplug) {
    // Deaths come before the device check, since a node's death has no device id and would be
    // dropped there. Their text needs the topic alone, so it shows even for a node the tracker
    // does not hold.
    if (m.message_type == sp::MessageType::NDeath) return {"NDEATH"};
    if (m.message_type == sp::MessageType::DDeath) return {"DDEATH"};
    if (!m.device_id) return {};
    if (m.message_type != sp::MessageType::NData && m.message_type != sp::MessageType::DData) return {};
    return device_preview(m, sparkplug);
}

// Reads a payload in two steps: as JSON, then as text. Once it is JSON the text step is not
// reached, so JSON without a fitting member has no preview rather than a piece of its source.
std::string payload_preview(const mqtt_engine::TopicEntry* entry, const topics::PayloadFacts* facts) {
    if (!entry || !entry->last) return {};
    const auto& payload = entry->last->payload;
    std::optional<views::JsonValue> parsed;
    // Parsing here is the fallback for callers without `facts`; with them, `parsed` stays empty
    // and is not looked at.
    if (!facts) parsed = views::parse_json(payload);
    const std::optional<views::JsonValue>& json = facts ? facts->json : parsed;
    if (json) {
        const auto* object = std::get_if<views::JsonValue::Object>(&json->value);
        if (!object) return {};
        for (const auto& member : object->members) {
            const auto& v = member.second.value;
            // With members "ts", "pos" (an array) and "temp" in that order, the first two are
            // passed over and "temp" is shown.
            if (std::holds_alternative<views::JsonValue::Array>(v) || std::holds_alternative<views::JsonValue::Object>(v)) continue;
            if (member.first == "ts") continue;
            return fmt::format("{} {}", member.first, views::json_value_text(member.second, false).text);
        }
        return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    // Bytes that are not UTF-8 have no preview; the check comes before the cut, which counts
    // characters rather than bytes.
    if (facts ? !facts->utf8 : !hvx_core::utf8::valid(text)) return {};
    // The 14 characters stay below the limit of 16 in `shortened`, so cut text gets no ellipsis.
    return std::string(hvx_core::utf8::take_scalars(text, text_preview_chars));
}

// A preview past `preview_chars` characters keeps one less and an ellipsis.
std::string shortened(std::string text) {
    // The cut gives back the whole text when it has at most 16 characters, so equal sizes mean
    // nothing was lost. A text of 17 characters becomes 15 and the ellipsis.
    if (hvx_core::utf8::take_scalars(text, preview_chars).size() == text.size()) return text;
    std::string out(hvx_core::utf8::take_scalars(text, preview_chars - 1));
    out += "\u2026";
    return out;
}

}  // namespace

Preview value_preview(std::string_view topic, const mqtt_engine::TopicEntry* entry, const mqtt_engine::SparkplugTracker& sparkplug,
                      const topics::PayloadFacts* facts) {
    Preview out;
    const auto parsed = sp::SparkplugTopic::parse(topic);
    // A topic that is a Sparkplug message takes its preview from the topic and the tracker, never
    // from the entry's payload, even when that preview comes out empty.
    if (const auto* m = parsed ? parsed->as_message() : nullptr) out = sparkplug_preview(*m, sparkplug);
    else out.text = payload_preview(entry, facts);
    // Only a plain preview is re-marked, so a dead device keeps its own mark when the topic also
    // holds a retained command.
    if (out.kind == PreviewKind::Plain && entry && entry->retained_command) out.kind = PreviewKind::RetainedCommand;
    out.text = shortened(std::move(out.text));
    return out;
}

LeafBadges leaf_badges(std::string_view topic, const mqtt_engine::TopicEntry* entry, const mqtt_engine::SparkplugTracker& sparkplug,
                       const topics::PayloadFacts* facts) {
    LeafBadges out;
    // A topic without an entry has no pin, and its count below is 0.
    if (entry && entry->retained) out.pin = entry->retained_command ? Pin::Error : Pin::Muted;
    out.preview = value_preview(topic, entry, sparkplug, facts);
    out.messages = hvx_core::thousands::grouped(entry ? entry->count : 0);
    return out;
}

std::vector<MenuEntry> topic_menu(std::string_view topic, bool read_only, bool retained) {
    std::vector<MenuEntry> out{
        {MenuAction::OpenTopic, icons::rss, "Open topic"},
        {MenuAction::Packets, icons::arrow_left_right, "Packets on this topic"},
        {MenuAction::CopyTopic, icons::copy, "Copy topic"},
        {MenuAction::AddTag, icons::tag, "Add tag\u2026"},
    };
    // A read-only connection gets the four entries above, none of which writes to the broker.
    if (read_only) return out;
    // Publishing is left out for whatever parses as a Sparkplug topic, while clearing below
    // depends on `retained` alone.
    if (!sp::SparkplugTopic::parse(topic)) out.push_back({MenuAction::Publish, icons::send, "Publish to this topic\u2026", true});
    if (retained) out.push_back({MenuAction::ClearRetained, icons::eraser, "Clear retained\u2026", false, true});
    return out;
}

std::optional<plugin::MqttAction> menu_action(MenuAction a, std::string_view conn, std::string_view topic) {
    // The action is applied later than this call, so it carries its own copies of the two views.
    const std::string c(conn), t(topic);
    switch (a) {
    case MenuAction::OpenTopic: return plugin::action::Open{plugin::focus_for(plugin::WorkspaceTab::Topics, t), c, plugin::WorkspaceTab::Topics};
    case MenuAction::Packets: return plugin::action::Open{plugin::TabFocus{plugin::FocusKind::PacketUnfiltered, 0, t}, c, plugin::WorkspaceTab::Packets};
    case MenuAction::CopyTopic: return std::nullopt;
    case MenuAction::AddTag: return plugin::action::TagFromTopic{c, t};
    // An empty payload text: the dialog opens blank rather than with the topic's last payload.
    case MenuAction::Publish: return plugin::action::PrepareCommand{c, t, std::string(), 0, false, false};
    // The zero-length retained message that clears what the broker keeps.
    case MenuAction::ClearRetained: return plugin::action::PrepareCommand{c, t, std::nullopt, 1, true, true};
    }
    return std::nullopt;
}

}  // namespace mqtt_ui::explorer
