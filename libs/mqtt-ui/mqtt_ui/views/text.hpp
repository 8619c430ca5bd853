// The short texts the MQTT views share: clock times of logged packets, topics shortened or set in two
// colours, floating-point values, byte sizes and durations. Pure functions of their arguments.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace mqtt_ui::views {

// "14:03:07.125" in the computer's time zone; a negative time counts back from the epoch. Empty
// outside the dates the C library can represent.
std::string format_time_ms(std::int64_t ms);

// Finite values of magnitude 0.001 to below 10,000,000 (and 0) as the shortest decimal that reads
// back (as a 32-bit float when `as_f32`), with ".0" when it has no point; others as "1.2346e7";
// "inf", "-inf", "NaN".
std::string format_float(double x, bool as_f32);

// Topics of four levels or more as "…/" and their last three levels; shorter ones unchanged.
std::string short_topic(std::string_view topic);

// `base` with the topic appended: every level but the last and the separators in 12 pt monospace in
// `levels`, the last level in 12 pt "mono-medium" in `last`.
tessel_ui::TextJob topic_job(tessel_ui::TextJob base, std::string_view topic, tessel_ui::Colour last,
                             tessel_ui::Colour levels);

// "512 B", "1.5 KB", "3.2 MB", "1.0 GB": 1,024-based, one decimal above bytes.
std::string byte_size_text(std::uint64_t bytes);

// "12 s", "5 min", "2 h 05 min", rounded to the nearest second, minute or hour.
std::string duration_text(std::uint64_t ms);

}  // namespace mqtt_ui::views
