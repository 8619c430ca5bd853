// The timing of an RTU line: the silent interval kept between frames and the time one character
// takes on the wire (Modbus over Serial Line V1.02 §2.5.1.1: 3.5 characters of 11 bits, fixed at
// 1750 µs above 19,200 baud).
#pragma once

#include <mb_engine/profile.hpp>

#include <cstdint>
#include <optional>

namespace mb_engine::engine {

// The configured gap when there is one; else 1750 µs above 19,200 baud, else 38,500,000 / baud µs
// rounded (a baud rate of 0 counts as 1).
std::uint32_t inter_frame_us(std::optional<std::uint32_t> configured, const LineSettings& line);

// (start bit + data bits + parity bit + stop bits) × 1,000,000 / baud, in µs.
float char_time_us(const LineSettings& line);

}  // namespace mb_engine::engine
