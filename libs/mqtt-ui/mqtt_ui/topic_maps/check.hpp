// The check of one topic-map entry against the live session: the value it resolves to now, its
// kind, and when there is none one line that says why. Pure reads of the engine's state.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/topic_maps/file.hpp>
#include <mqtt_ui/topic_maps/reading.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_core/sparkplug/payload.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mqtt_ui::topic_maps {

// How an entry (or a note about the whole map) checks out.
enum class CheckState : std::uint8_t { Ok, Info, Warning, Problem };

struct EntryCheck {
    std::string detail;
    std::optional<std::string> value_text;
    views::ValueClass value_class = views::ValueClass::Other;
    CheckState state = CheckState::Ok;
    friend bool operator==(const EntryCheck&, const EntryCheck&) = default;
};

EntryCheck entry_check(const mqtt_engine::ConnState* session, const topic_maps::Entry& entry, std::int64_t now_ms);

// Every entry's check, with the gateway check's findings on the map's connection applied.
std::vector<EntryCheck> entry_checks(const mqtt_engine::ConnState* session, std::span<const topic_maps::Entry> entries,
                                     std::string_view conn, std::int64_t now_ms,
                                     std::span<const proto::GatewayFinding> findings);

// A Sparkplug metric value as the MQTT views show it, "null" for none; a double of a metric whose
// datatype is Float keeps a float's digits.
views::ValueText typed_value_text(const std::optional<mqtt_core::sparkplug::TypedValue>& value, mqtt_core::sparkplug::DataType datatype);

// A read value as the map grid shows it, with the word for its kind ("number", "string" ...).
std::pair<views::ValueText, std::string_view> read_value_text(const topic_maps::ReadValue& value);

// The note strip of the map page: (kind, text), kinds as the check states.
std::vector<std::pair<CheckState, std::string>> map_notes(std::span<const topic_maps::Entry> entries,
                                                            std::span<const EntryCheck> checks, std::string_view label);

}  // namespace mqtt_ui::topic_maps
