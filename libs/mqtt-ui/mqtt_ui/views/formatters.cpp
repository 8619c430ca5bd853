#include <mqtt_ui/views/formatters.hpp>

#include <mqtt_ui/views/utilities.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::views {

std::string format_date_time_ms(std::int64_t ms) { return format_local_ms(ms, "%Y-%m-%d %H:%M"); }

std::string format_clock_ms(std::int64_t ms) { return format_local_ms(ms, "%H:%M:%S"); }

std::string format_duration_ms(std::int64_t ms) {
    // The thresholds are those of the rounded value, so that 59,500 ms never reads "60 s".
    const std::int64_t a = std::max<std::int64_t>(ms, 0) + 500;
    const std::int64_t s = a / 1000;
    if (a < 60'000) return fmt::format("{} s", s);
    if (ms < 3'599'500) return fmt::format("{} min", a / 60'000);
    if (ms < 172'799'500) return fmt::format("{} h {} min", a / 3'600'000, (s % 3'600) / 60);
    return fmt::format("{} days", a / 86'400'000);
}

std::string format_size(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1'024, mib = 1'048'576;
    if (bytes < kib) return fmt::format("{} B", bytes);
    if (bytes < mib) return fmt::format("{} KB", bytes / kib);
    if (bytes % mib == 0) return fmt::format("{} MB", bytes / mib);
    // fmt rounds to nearest with exact ties to even, as the one-decimal text wants.
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / static_cast<double>(mib));
}

}  // namespace mqtt_ui::views
