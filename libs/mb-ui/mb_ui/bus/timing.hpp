// How a logged Modbus transaction used the line, estimated from the line settings alone: the wire
// time of a frame is its byte count times the bits of one character over the baud rate, and what is
// left of the measured duration is the wait for the reply. Also the line's inter-frame silence as the
// Bus page words it, and which connections share one serial line at all. Pure functions.
#pragma once

#include <mb_engine/frame_record.hpp>
#include <mb_engine/profile.hpp>

#include <mb_core/line_settings.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mb_ui::bus {

// The colour class of a part of a transaction on the timeline.
enum class SegmentKind : std::uint8_t { Tx = 0, Wait = 1, Rx = 2, Exception = 4, Crc = 5, Timeout = 8 };

struct Split {
    std::uint64_t tx = 0;
    std::uint64_t wait = 0;
    std::uint64_t rx = 0;
    SegmentKind wait_kind = SegmentKind::Wait;
    SegmentKind rx_kind = SegmentKind::Rx;
    friend bool operator==(const Split&, const Split&) = default;
};

// 1 start bit + data bits + stop bits + 1 when there is a parity bit.
std::uint32_t bits_per_char(const mb_core::LineSettings& line);
// ceil(bytes × bits_per_char × 1e6 / baud) µs; a baud rate of 0 counts as 1.
std::uint64_t wire_time_us(std::uint64_t bytes, const mb_core::LineSettings& line);
// TX first, RX from what TX leaves (none after a timeout or without reply bytes), the rest is wait.
// Without a line everything is wait.
Split split_transaction(const mb_engine::FrameRecord& record, const std::optional<mb_core::LineSettings>& line);

// The silence between frames: (value text, hint). A configured delay is shown as it is; else t3.5
// of an 11-bit character at or below 19200 Bd, and the fixed 1.75 ms above.
std::pair<std::string, std::string> inter_frame_delay(const mb_core::LineSettings& line,
                                                      std::optional<std::uint32_t> configured);

// The serial line a connection's units share: a serial RTU port's, an RTU-over-TCP gateway's, or a
// simulator's that serves RTU (19200 8E1 unless set). None for Modbus TCP and a TCP-only simulator.
std::optional<mb_core::LineSettings> shared_line(const mb_engine::ConnectionProfile& profile);

// "19200 8E1".
std::string line_text(const mb_core::LineSettings& line);

}  // namespace mb_ui::bus
