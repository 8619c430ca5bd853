// The server's two clocks: steady milliseconds for time-outs and expiry, and the UTC time as
// DateTime ticks (100 ns since 1601-01-01, OPC 10000-6 §5.2.2.5) for timestamps.
#pragma once

#include <opc_core/codec/text/datetime.hpp>

#include <chrono>
#include <cstdint>

namespace ua::server {

inline std::int64_t steady_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::int64_t utc_now_ticks() {
    using opc_core::codec::text::seconds_1601_to_1970, opc_core::codec::text::ticks_per_second;
    constexpr std::int64_t epoch_offset = seconds_1601_to_1970 * ticks_per_second;
    const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return epoch_offset + std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

}  // namespace ua::server
