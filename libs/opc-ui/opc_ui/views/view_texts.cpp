#include <opc_ui/views/view_texts.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/thousands.hpp>
#include <opc_core/codec/text/datetime.hpp>

#include <fmt/format.h>
#include <limits>
#include <optional>

namespace opc_ui {
namespace {

using opc_core::codec::text::DateFields;

// The calendar fields of a Unix time on the DateTime scale, none outside what a DateTime holds.
std::optional<DateFields> fields_of(std::int64_t unix_ms) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t since_1601 = 0;
    if (__builtin_add_overflow(unix_ms, opc_core::codec::text::unix_epoch_ms, &since_1601)) since_1601 = max;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(since_1601, std::int64_t{10'000}, &ticks)) return std::nullopt;
    return opc_core::codec::text::datetime_fields(ticks);
}

}  // namespace

std::string format_clock_ms(std::int64_t unix_ms) {
    const auto f = fields_of(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}:{:02}.{:03}", f->hour, f->minute, f->second, f->millisecond);
}

std::string format_clock(std::int64_t unix_ms) {
    const auto f = fields_of(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}:{:02}", f->hour, f->minute, f->second);
}

std::string format_date_time(std::int64_t unix_ms) {
    const auto f = fields_of(unix_ms);
    if (!f) return "-";
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", f->year, f->month, f->day, f->hour, f->minute, f->second);
}

std::string format_date_time_ms(std::int64_t unix_ms) {
    const auto f = fields_of(unix_ms);
    if (!f) return "-";
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", f->year, f->month, f->day, f->hour, f->minute,
                       f->second, f->millisecond);
}

std::string format_hour_minute(std::int64_t unix_ms) {
    const auto f = fields_of(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}", f->hour, f->minute);
}

std::string hex_pairs(std::span<const std::uint8_t> bytes) { return hvx_core::hex::spaced(bytes); }

std::string count_noun(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return fmt::format("{} {}", hvx_core::thousands::grouped(count), count == 1 ? singular : plural);
}

}  // namespace opc_ui
