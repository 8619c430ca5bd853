/*
 * Writes a length of time in seconds, minutes or hours, choosing the unit by its size.
 */
#include <opc_ui/history/span_text.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace opc_ui::history {
namespace {

// Whole minutes, halves away from zero, saturating rather than overflowing.
std::int64_t whole_minutes(double minutes) {
    const double rounded = std::round(minutes);
    if (std::isnan(rounded)) return 0;
    // NaN has to be caught before this, as it fails the comparison and would reach the cast.
    if (rounded >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string format_span(std::int64_t ms) {
    // 450,000 ms is 450 s, past the 90 s limit, so it becomes 7.5 minutes and reads 7.5 min.
    const double s = static_cast<double>(ms < 0 ? 0 : ms) / 1000.0;
    if (s < 90) return fmt::format("{:.0f} s", s);
    if (s < 3600) {
        const double m = s / 60;
        if (std::abs(m - std::round(m)) < 0.05) return fmt::format("{:.0f} min", m);
        return fmt::format("{:.1f} min", m);
    }
    const std::int64_t minutes = whole_minutes(s / 60);
    if (minutes % 60 == 0) return fmt::format("{} h", minutes / 60);
    return fmt::format("{} h {} min", minutes / 60, minutes % 60);
}

}  // namespace opc_ui::history
