// Small text and colour helpers of the MQTT views: certificate dates, colour swatches, subjects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mqtt_ui::views {

struct Rgba {
    std::uint8_t r = 0x6E, g = 0x73, b = 0x80, a = 255;  // the grey of an unreadable colour
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A time in ms since the epoch as local time in a strftime pattern; empty outside the calendar's
// range.
std::string format_local_ms(std::int64_t ms, const char* pattern);
// The local date "%Y-%m-%d" of a time in ms since the epoch; empty outside the calendar's range.
std::string format_date_ms(std::int64_t ms);
// "#1E9AA6" (any number of leading "#") as an opaque colour; anything else gives the grey.
Rgba parse_hex_color(std::string_view text);
// The "CN=..." part of a distinguished name, or the whole text when it has none.
std::string common_name(std::string_view dn);

}  // namespace mqtt_ui::views
