// Durations as the toasts and the publishing pane write them: "250 ms", "1.5 s", "2 min".
#pragma once

#include <cstdint>
#include <string>

namespace opc_ui::subscriptions {

// Below a second in ms, below a minute in seconds, else in minutes; whole units without decimals,
// the others with one.
std::string format_ms(std::uint32_t ms);

// An interval in ms, rounded to the nearest ms (halves away from zero) and clamped to 32 bits.
std::string interval_text(double ms);

}  // namespace opc_ui::subscriptions
