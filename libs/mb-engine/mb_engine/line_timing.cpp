/*
 * Derives RTU line timing in microseconds purely from the settings passed in.
 */
#include <mb_engine/line_timing.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mb_engine::engine {

std::uint32_t inter_frame_us(std::optional<std::uint32_t> configured, const LineSettings& line) {
    if (configured) return *configured;
    if (line.baud > 19200) return 1750;
    // At 9600 baud this gives 4010; the max prevents division by zero.
    const double gap = std::round(38'500'000.0 / double(std::max<std::uint32_t>(line.baud, 1)));
    return static_cast<std::uint32_t>(std::clamp(gap, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
}

float char_time_us(const LineSettings& line) {
    const unsigned parity = line.parity == mb_core::Parity::None ? 0 : 1;
    // With 8 data bits, no parity and 1 stop bit this is 10 bits, about 1041.7 µs at 9600 baud.
    const double bits = 1.0 + line.data_bits + parity + line.stop_bits;
    return static_cast<float>(bits * 1'000'000.0 / double(std::max<std::uint32_t>(line.baud, 1)));
}

}  // namespace mb_engine::engine
