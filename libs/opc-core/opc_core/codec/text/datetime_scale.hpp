// The scale of the OPC UA DateTime (OPC 10000-6 §5.2.2.5): 100-nanosecond ticks since
// 1601-01-01 00:00:00 UTC, where the Unix epoch and the last instant shown fall on it, and Unix
// milliseconds to and from it.
#pragma once

#include <cstdint>
#include <limits>

namespace opc_core::codec::text {

inline constexpr std::int64_t ticks_per_second = 10'000'000;
inline constexpr std::int64_t ticks_per_ms = ticks_per_second / 1'000;
// From DateTime's epoch, 1601-01-01, to the Unix epoch, 1970-01-01.
inline constexpr std::int64_t seconds_1601_to_1970 = 11'644'473'600;
// The Unix epoch as a DateTime, in ticks and in milliseconds since 1601.
inline constexpr std::int64_t unix_epoch_ticks = seconds_1601_to_1970 * ticks_per_second;
inline constexpr std::int64_t unix_epoch_ms = seconds_1601_to_1970 * 1'000;
// 9999-12-31T23:59:59.9999999Z.
inline constexpr std::int64_t last_datetime_tick = 2'650'467'743'999'999'999;

// Unix milliseconds of DateTime ticks, rounded towards minus infinity, so that a time before 1601
// stays on its own millisecond.
constexpr std::int64_t unix_ms_of_ticks(std::int64_t ticks) {
    return ticks / ticks_per_ms - (ticks % ticks_per_ms < 0 ? 1 : 0) - unix_epoch_ms;
}

// DateTime ticks of Unix milliseconds, held at the ends of the 64-bit range where they overflow.
constexpr std::int64_t ticks_of_unix_ms(std::int64_t unix_ms) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t since_1601 = 0;
    if (__builtin_add_overflow(unix_ms, unix_epoch_ms, &since_1601)) since_1601 = max;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(since_1601, ticks_per_ms, &ticks))
        return since_1601 >= 0 ? max : std::numeric_limits<std::int64_t>::min();
    return ticks;
}

}  // namespace opc_core::codec::text
