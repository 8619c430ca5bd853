// The connection form's own widgets: option cards, hint lines, the colour swatches and the protocol
// switch (the shared protocol row, offered with the three protocols). Each draws once per frame
// from the caller's state and writes back only what the user clicked.
#pragma once

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mqtt_ui::connection_dialog {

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

}  // namespace mqtt_ui::connection_dialog
