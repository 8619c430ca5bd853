// The scale of the OPC UA DateTime (OPC 10000-6 §5.2.2.5): 100-nanosecond ticks since
// 1601-01-01 00:00:00 UTC, and where the Unix epoch and the last instant shown fall on it.
#pragma once

#include <cstdint>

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

}  // namespace opc_core::codec::text
