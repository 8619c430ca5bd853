#include <mqtt_engine/wall_clock.hpp>

#include <limits>

namespace mqtt_engine {

std::int64_t unix_ms(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto since = at.time_since_epoch();
    if (since.count() < 0) return 0;
    // system_clock counts nanoseconds here, so whole milliseconds always fit; the cast keeps the rule
    // explicit for a clock with a coarser or wider representation.
    const auto ms = duration_cast<milliseconds>(since).count();
    if (ms > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(ms);
}

std::int64_t now_unix_ms() { return unix_ms(std::chrono::system_clock::now()); }

std::uint64_t mono_us_since(MonoClock::time_point epoch, MonoClock::time_point at) {
    if (at <= epoch) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(at - epoch).count());
}

}  // namespace mqtt_engine
