// The cells of the simulator's request list: one row per request the simulator answered, newest
// first, with its local time, unit, function, summary, request and reply bytes and what came of it.
// The list draws only its visible rows; each cell is formatted here on demand.
#pragma once

#include <mb_engine/frame_record.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace mb_ui::simulator {

// Appends each byte as two upper-case hex digits, one blank between bytes.
void push_hex_bytes(std::string& out, std::span<const std::uint8_t> bytes);

// How a request frame reads from its bytes alone: RTU when its last two bytes are the CRC-16 of the
// rest (the unit is then the first byte), else TCP with the unit of a consistent MBAP header (0
// when there is none).
struct SniffedRequest {
    bool rtu = false;
    std::uint8_t unit = 0;
};
SniffedRequest sniff_request(std::span<const std::uint8_t> request);

// The positions in `log` (oldest first) of the records the simulator answered, newest first.
std::vector<std::size_t> served_rows(const std::deque<mb_engine::FrameRecord>& log);

struct RequestCells {
    std::span<const std::size_t> rows;
    const std::deque<mb_engine::FrameRecord>* log = nullptr;
    std::int64_t time_origin_us = 0;  // local wall-clock time minus engine time
    const tessel_ui::theme::Colours* palette = nullptr;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    const mb_core::Map* map = nullptr;
};

// The list's columns: time, unit, FC, summary, request, response, result.
inline constexpr std::size_t request_columns = 7;

// Fills the cell of `row` and `column`; a row or column past the list leaves it empty.
void request_cell(const RequestCells& cells, std::size_t row, std::size_t column, tessel_ui::widgets::grid::GridCell& cell);

}  // namespace mb_ui::simulator
