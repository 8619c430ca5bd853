// The engine's two clocks: the wall clock in whole milliseconds since 1970-01-01 00:00 UTC, which every
// stored time of the engine uses, and the monotonic clock, which deadlines, keep alive and pauses use.
#pragma once

#include <chrono>
#include <cstdint>

namespace mqtt_engine {

using MonoClock = std::chrono::steady_clock;

// Saturates at the largest signed 64-bit value; 0 for a time before 1970.
std::int64_t unix_ms(std::chrono::system_clock::time_point at);
std::int64_t now_unix_ms();

// Whole microseconds from `epoch` to `at`, saturating; 0 for an instant before `epoch`.
std::uint64_t mono_us_since(MonoClock::time_point epoch, MonoClock::time_point at);

}  // namespace mqtt_engine
