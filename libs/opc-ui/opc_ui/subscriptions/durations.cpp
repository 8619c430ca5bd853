/*
 * Turns millisecond counts into short texts, with interval_text bringing a double into 32-bit
 * range before format_ms picks the unit.
 */
#include <opc_ui/subscriptions/durations.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace opc_ui::subscriptions {

std::string format_ms(std::uint32_t ms) {
    if (ms < 1000) return fmt::format("{} ms", ms);
    // The unit is chosen before rounding, so 59,999 ms gives "60.0 s", while 90,000 ms gives "1.5
    // min".
    if (ms < 60'000) {
        if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
        return fmt::format("{:.1f} s", static_cast<double>(ms) / 1000.0);
    }
    if (ms % 60'000 == 0) return fmt::format("{} min", ms / 60'000);
    return fmt::format("{:.1f} min", static_cast<double>(ms) / 60'000.0);
}

std::string interval_text(double ms) {
    constexpr double top = std::numeric_limits<std::uint32_t>::max();
    const double rounded = std::round(ms);  // halves away from zero
    if (!(rounded > 0)) return format_ms(0);  // negative, and not a number
    // The clamp comes before the cast because converting a double outside the 32-bit range is
    // undefined; infinity ends here too.
    return format_ms(rounded >= top ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(rounded));
}

}  // namespace opc_ui::subscriptions
