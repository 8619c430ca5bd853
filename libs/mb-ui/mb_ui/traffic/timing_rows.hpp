// The timing breakdown the frame inspector shows for one transaction: on a serial line the
// character time, the inter-frame silence, the wire time of request and reply and the wait between
// them; on Modbus TCP the round trip and the sizes. Also the note shown when no reply came.
#pragma once

#include <mb_engine/frame_record.hpp>

#include <mb_core/line_settings.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::traffic {

enum class RowTone : std::uint8_t { Value, Error, Muted };

struct TimingRow {
    std::string key;
    std::string value;
    std::string note;  // empty: none
    RowTone tone = RowTone::Value;
    friend bool operator==(const TimingRow&, const TimingRow&) = default;
};

struct LinkTiming {
    std::optional<mb_core::LineSettings> line;  // none on Modbus TCP
    std::optional<std::uint32_t> inter_frame_us;
    std::uint32_t timeout_ms = 0;
};

// t3.5 in µs: the configured gap, else 1750 above 19200 Bd, else 38.5e6 / baud rounded.
std::uint32_t silent_interval_us(const mb_core::LineSettings& line, std::optional<std::uint32_t> configured);

std::vector<TimingRow> timing_rows(const mb_engine::FrameRecord& frame, const LinkTiming& link);

// "No reply within {} ms. …" or the broadcast note.
std::string no_reply_note(const mb_engine::FrameRecord& frame);

}  // namespace mb_ui::traffic
