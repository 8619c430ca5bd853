// The instants, durations and sizes of the MQTT workspace panes as short texts. Pure functions; they
// never fail.
#pragma once

#include <cstdint>
#include <string>

namespace mqtt_ui::views {

// Local "%Y-%m-%d %H:%M" of Unix milliseconds; empty outside the calendar's range.
std::string format_date_time_ms(std::int64_t ms);
// Local "%H:%M:%S" of Unix milliseconds, seconds truncated; empty outside the calendar's range.
std::string format_clock_ms(std::int64_t ms);
// "59 s", "1 min", "1 h 30 min", "2 days": rounded half up to whole seconds, negatives as 0 s.
std::string format_duration_ms(std::int64_t ms);
// "1023 B", "1 KB", "1 MB", "1.5 MB": powers of 1,024, one decimal only for MB that are not whole.
std::string format_size(std::uint64_t bytes);

}  // namespace mqtt_ui::views
