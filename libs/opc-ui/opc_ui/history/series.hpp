// The shape of a history series as the history page draws it: the value range of the points that
// can be drawn, the runs of points one line joins, and the bands of time where the line stops,
// either because the server stored nothing there (a gap) or because the values there cannot be
// drawn (Bad, or not numbers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::history {

// One value a history read returned.
struct HistoryPoint {
    std::int64_t time_ms = 0;  // Unix milliseconds
    bool numeric = false;      // `value` holds a number
    double value = 0;
    std::string text;          // what a value that is not a number shows
    std::uint32_t status = 0;  // Good when the server sent none
    // An Int64 or UInt64 exactly, as a double cannot always hold it.
    std::variant<std::monostate, std::int64_t, std::uint64_t> wide;
    friend bool operator==(const HistoryPoint&, const HistoryPoint&) = default;
};

// A finite number whose status is not Bad: Good and Uncertain points are drawn.
bool drawable(const HistoryPoint& point);

struct HistoryBand {
    std::int64_t start_ms = 0;
    std::int64_t end_ms = 0;
    bool bad = false;  // false: nothing stored between two drawn points; true: points not drawable
    friend bool operator==(const HistoryBand&, const HistoryBand&) = default;
};

// Points [first, end) joined by one line.
struct PointRun {
    std::size_t first = 0;
    std::size_t end = 0;
    friend bool operator==(const PointRun&, const PointRun&) = default;
};

struct HistoryShape {
    bool plottable = false;  // at least one point is drawable
    double min = 0;          // of the drawable points; meaningless unless plottable
    double max = 0;
    std::vector<PointRun> runs;
    std::vector<HistoryBand> bands;  // by start, then end
    friend bool operator==(const HistoryShape&, const HistoryShape&) = default;
};

// `points` in time order; `interval_ms` is the processing interval of an aggregate read. A raw
// read marks a gap where neighbours lie more than three median spacings apart; an aggregate read
// has one value per interval and so never a gap, and its last bad band lasts one interval longer.
HistoryShape history_shape(std::span<const HistoryPoint> points, std::optional<std::int64_t> interval_ms);

}  // namespace opc_ui::history
