// What a row of the explorer's topic tree shows beside its level and offers in its menu: the
// retained pin, a short preview of the topic's value, its message count, and the menu entries with
// the action each one queues. Pure reads of the session's state, so the texts can be checked
// without drawing.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/topics/payload_facts.hpp>

#include <mqtt_engine/sparkplug_tracker.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::explorer {

// At most this many characters of a preview are shown; a longer one keeps one less and "…".
inline constexpr std::size_t preview_chars = 16;
// A payload that is text, not JSON, previews this many characters.
inline constexpr std::size_t text_preview_chars = 14;

enum class PreviewKind : std::uint8_t { Plain, DeadDevice, RetainedCommand };

struct Preview {
    std::string text;  // empty: no preview
    PreviewKind kind = PreviewKind::Plain;
    friend bool operator==(const Preview&, const Preview&) = default;
};

// The value preview of a leaf topic. A Sparkplug B topic shows "NDEATH" or "DDEATH" for a death, and
// for a device's data the value of its metric "temp_room", else of its first metric, from the
// session's Sparkplug model (Float and Double with one decimal); a dead device's preview is marked.
// Any other topic shows, for a JSON object payload, its first member that is neither an array nor an
// object and not named "ts" as "key value"; for another UTF-8 payload its first 14 characters.
// `facts` are the last payload's, worked out once per message; without them the payload is read here.
Preview value_preview(std::string_view topic, const mqtt_engine::TopicEntry* entry,
                      const mqtt_engine::SparkplugTracker& sparkplug, const topics::PayloadFacts* facts = nullptr);

enum class Pin : std::uint8_t { None, Muted, Error };

// The badges of a leaf row, in the order they are drawn.
struct LeafBadges {
    Pin pin = Pin::None;         // retained on the broker; an error when the message is a command
    Preview preview;
    std::string messages;        // the message count with "," between groups of three
    friend bool operator==(const LeafBadges&, const LeafBadges&) = default;
};
LeafBadges leaf_badges(std::string_view topic, const mqtt_engine::TopicEntry* entry,
                       const mqtt_engine::SparkplugTracker& sparkplug, const topics::PayloadFacts* facts = nullptr);

enum class MenuAction : std::uint8_t { OpenTopic, Packets, CopyTopic, AddTag, Publish, ClearRetained };

struct MenuEntry {
    MenuAction action = MenuAction::OpenTopic;
    std::string_view icon;
    std::string_view label;
    bool separator_before = false;
    bool danger = false;  // the label in the error colour
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The menu of a row that is a topic. Publishing is offered only on a connection that may write and
// for a topic that is neither a Sparkplug message nor a STATE topic; clearing only for a topic the
// broker holds a retained message for.
std::vector<MenuEntry> topic_menu(std::string_view topic, bool read_only, bool retained);

// What an entry queues; none for "Copy topic", which puts the topic on the clipboard.
std::optional<plugin::MqttAction> menu_action(MenuAction action, std::string_view conn, std::string_view topic);

}  // namespace mqtt_ui::explorer
