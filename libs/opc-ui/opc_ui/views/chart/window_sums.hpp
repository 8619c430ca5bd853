// What a series' minimum, average and maximum over the chart's window are worked out from, kept
// so that a window that slides over samples that only grow at the back costs the samples that
// entered and left it. The samples are summed per block of time (in their order within a block,
// then the blocks in order), so the same samples in the same window always give the same figures,
// whether worked out afresh or moved on.
#pragma once

#include <opc_ui/items/item_rows.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>

namespace opc_ui::views::chart {

// Minimum, average and maximum of a series over the chart's window; NaN where there is none.
struct WindowStats {
    double min = std::numeric_limits<double>::quiet_NaN();
    double avg = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();
};

class WindowSums {
public:
    WindowSums() = default;
    // Over samples [from, to), in blocks of 2^block_shift milliseconds.
    WindowSums(std::span<const items::HistorySample> samples, std::size_t from, std::size_t to, unsigned block_shift);

    // Moves on to samples [from, to) of `samples`, which are the last call's samples without their
    // first `dropped`, then new ones in time order. False, leaving the sums as they were, when the
    // new window would start or end before the last one.
    bool slide(std::span<const items::HistorySample> samples, std::size_t dropped, std::size_t from, std::size_t to);

    // NaN-blind minimum and maximum and the plain average (one NaN makes it NaN); with samples but
    // none in the window, all three are the last sample's value; without samples, all three NaN.
    WindowStats stats(std::span<const items::HistorySample> samples) const;

private:
    // Samples [first, end), counted from the first sample of the fresh start.
    struct Block {
        std::int64_t id = 0;
        std::size_t first = 0;
        std::size_t end = 0;
        double sum = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
    };

    void take(std::span<const items::HistorySample> samples, std::size_t to);
    void start_at(std::span<const items::HistorySample> samples, std::size_t from);

    unsigned block_shift_ = 0;
    std::size_t origin_ = 0;  // the count of the current first sample
    std::size_t from_ = 0;    // counted like the blocks
    std::size_t to_ = 0;
    std::deque<Block> blocks_;
};

}  // namespace opc_ui::views::chart
