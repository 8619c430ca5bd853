#pragma once

#include <chrono>
#include <cstdint>

namespace mqtt_ui_test {

// Milliseconds since the Unix epoch, for tests whose peer stamps with the real clock.
inline std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace mqtt_ui_test
