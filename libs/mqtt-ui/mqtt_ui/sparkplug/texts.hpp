// The text pieces the Sparkplug inspectors' facts, rows and tables share: the mark of a value that is
// not there, their 12 pt monospace and the append of one span to a text job.
#pragma once

#include <tessel_ui/text.hpp>

#include <string_view>

namespace mqtt_ui::sparkplug {

// "—": what a fact or a cell shows for a number it does not have.
inline constexpr std::string_view dash = "\u2014";

inline tessel_ui::FontId mono() { return tessel_ui::FontId::monospace(12); }

// Appends `text` to `job` in `font` and `colour`.
inline void add(tessel_ui::TextJob& job, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour) {
    job.append(text, 0, tessel_ui::TextFormat::simple(font, colour));
}

}  // namespace mqtt_ui::sparkplug
