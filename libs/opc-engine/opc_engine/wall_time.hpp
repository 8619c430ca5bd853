// A point in wall-clock time as seconds and nanoseconds since 1970-01-01 UTC; wide enough for
// certificate validity dates in the year 9999, which nanosecond clocks cannot hold.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace opc_engine {

struct WallTime {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    friend auto operator<=>(const WallTime&, const WallTime&) = default;

    static WallTime now() {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto secs = std::chrono::floor<std::chrono::seconds>(since);
        return {secs.count(), static_cast<std::uint32_t>(std::chrono::nanoseconds(since - secs).count())};
    }
};

}  // namespace opc_engine
