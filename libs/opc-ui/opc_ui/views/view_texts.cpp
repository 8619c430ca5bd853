/*
 * Turns times, byte strings and counts into display text without keeping state. The time functions
 * share one path: unix_ms_fields splits the time into calendar fields, and each function prints
 * the ones it needs.
 */
#include <opc_ui/views/view_texts.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/thousands.hpp>
#include <opc_core/codec/text/datetime.hpp>

#include <fmt/format.h>
#include <optional>

namespace opc_ui::views {

using opc_core::codec::text::unix_ms_fields;

std::string format_clock_ms(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    // Without fields there is nothing to dereference, so the dash must be returned before f is
    // read.
    if (!f) return "-";
    // The padding to three digits matters: 7 ms must read ".007", as ".7" would mean 700 ms.
    return fmt::format("{:02}:{:02}:{:02}.{:03}", f->hour, f->minute, f->second, f->millisecond);
}

std::string format_clock(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}:{:02}", f->hour, f->minute, f->second);
}

std::string format_date_time(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    // Fixed widths with the year first make two such texts compare in time order as plain strings.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", f->year, f->month, f->day, f->hour, f->minute, f->second);
}

std::string format_date_time_ms(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", f->year, f->month, f->day, f->hour, f->minute,
                       f->second, f->millisecond);
}

std::string format_hour_minute(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}", f->hour, f->minute);
}

std::string hex_pairs(std::span<const std::uint8_t> bytes) { return hvx_core::hex::spaced(bytes); }

std::string count_noun(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return fmt::format("{} {}", hvx_core::thousands::grouped(count), count == 1 ? singular : plural);
}

}  // namespace opc_ui::views
