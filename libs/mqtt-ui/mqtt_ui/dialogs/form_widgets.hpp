// The small widgets of the MQTT dialogs: the connection form's option cards, hint lines, colour
// swatches and protocol switch; the option picker and the QoS / Retain Handling pickers; the packet
// hex view; and the form's field, note and label rows. Each draws once per frame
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

namespace mqtt_ui::dialogs::newconn {

// The colour swatches in the order the palette shows them.
struct Swatch {
    std::string_view name;
    std::string_view colour;
};
inline constexpr std::array<Swatch, 8> swatches{{{"Green", "#4FA25A"},
                                                 {"Blue", "#3574F0"},
                                                 {"Amber", "#C9912C"},
                                                 {"Red", "#D6453D"},
                                                 {"Magenta", "#B4448F"},
                                                 {"Teal", "#1E9AA6"},
                                                 {"Violet", "#7B61D1"},
                                                 {"Slate", "#6E7380"}}};
// The swatch a colour text marks (same length, equal without regard to ASCII case), or none.
const Swatch* chosen_swatch(std::string_view colour);

bool option_card(tessel_ui::Ui& ui, bool selected, std::string_view title, std::string_view caption);
void hint_line(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour);
void color_palette(tessel_ui::Ui& ui, std::string& colour);
// "Protocol" and Modbus / OPC UA / MQTT; while `editing` is none a click on another protocol writes
// its kind (0 Modbus, 1 OPC UA) into `request`.
void protocol_switch(tessel_ui::Ui& ui, bool editing, std::uint8_t& request);

// The protocol request slot's value for "no request".
inline constexpr std::uint8_t no_protocol_request = 255;

}  // namespace mqtt_ui::dialogs::newconn
