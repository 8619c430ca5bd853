// The server's two clocks: steady milliseconds for time-outs and expiry, and the UTC time as
// DateTime ticks (100 ns since 1601-01-01, datetime_scale.hpp) for timestamps.
#pragma once

#include <opc_core/codec/text/datetime_scale.hpp>

#include <chrono>
#include <cstdint>

namespace ua::server {

inline std::int64_t steady_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::int64_t utc_now_ticks() {
    const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return opc_core::codec::text::unix_epoch_ticks +
           std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

}  // namespace ua::server
