// The small widgets of the MQTT dialogs: the option picker and the QoS / Retain Handling pickers; the
// packet hex view; and the field, note and label rows. Each draws once per frame
// from the caller's state and writes back only what the user clicked.
#pragma once

#include <mqtt_core/wire_field.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_ui::dialogs {

// One choice of an option picker.
struct PickerOption {
    std::string_view label;
    std::string_view caption;  // empty: none
    std::uint8_t value = 0;
    bool enabled = true;
};
// A row of equal-width option buttons 28 points high; clicking an enabled one stores its value.
void option_picker(tessel_ui::Ui& ui, std::string_view id, std::span<const PickerOption> options, std::uint8_t& value);
// "QoS 0/1/2" and "RH 0/1/2" side by side.
void qos_rh_pickers(tessel_ui::Ui& ui, std::uint8_t& qos, std::uint8_t& retain_handling);

// The bytes of one packet with its explained fields coloured (plain bytes without fields).
void packet_hex(tessel_ui::Ui& ui, std::string_view id, std::span<const std::uint8_t> bytes,
                std::span<const mqtt_core::WireField> fields, tessel_ui::Colour border);

// A connection's "#RRGGBB" colour as the painter takes it (unreadable texts give the grey).
tessel_ui::Colour hex_colour(std::string_view text);

// Text laid out on one row (or wrapped by the job) taking exactly its size.
tessel_ui::Response text_label(tessel_ui::Ui& ui, const tessel_ui::TextJob& job);

// A glyph and a wrapped text; with `emphasis` on a tinted rounded background in the accent colour.
void icon_note(tessel_ui::Ui& ui, std::string_view glyph, const tessel_ui::TextJob& text, bool emphasis);

}  // namespace mqtt_ui::dialogs
