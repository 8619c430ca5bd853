// The MQTT views' and dialogs' choice among a few fixed one-byte values ("QoS 0" / "QoS 1" / "QoS 2",
// "MQTT 5.0" / "MQTT 3.1.1"): the UI library's segmented control over `OptionItem`s, the segment whose
// value equals the bound value raised, a click on another enabled segment storing its value.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mqtt_ui::views {

struct OptionItem {
    std::optional<std::string> icon{};     // one icon-font glyph before the label
    std::optional<std::string> caption{};  // after the label, muted
    std::optional<std::string> tooltip{};
    std::string label;
    std::uint8_t value = 0;
    bool enabled = true;  // a disabled segment is faded and cannot be picked
};

// True in the frame a segment was picked; `value` then holds its value.
bool option_picker(tessel_ui::Ui& ui, std::uint8_t& value, std::span<const OptionItem> items);

}  // namespace mqtt_ui::views
