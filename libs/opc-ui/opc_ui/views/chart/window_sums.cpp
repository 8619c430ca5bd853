/*
 * Keeps a window's samples as a queue of per-block sums and extremes. The constructor fills it
 * through take; slide first drops or re-sums the front with start_at and then appends with take.
 * Sample positions are counted from the fresh start, and origin_ turns them into indexes of the
 * span passed in, so it has to match that span before samples are read.
 */
#include <opc_ui/views/chart/window_sums.hpp>

#include <algorithm>

namespace opc_ui::views::chart {

WindowSums::WindowSums(std::span<const items::HistorySample> samples, std::size_t from, std::size_t to,
                       unsigned block_shift)
    : block_shift_(block_shift), from_(from), to_(from) {
    take(samples, to);
}

// Comparisons with NaN are false, so NaN samples leave the minimum and maximum alone.
void WindowSums::take(std::span<const items::HistorySample> samples, std::size_t to) {
    for (std::size_t at = to_; at < to; ++at) {
        const items::HistorySample& sample = samples[at - origin_];
        // Blocks follow absolute time, not the window's start, so their bounds stay put as the
        // window slides. With a shift of 10, a sample at 2500 ms falls into block 2, which covers
        // 2048 to 3071.
        const std::int64_t id = sample.time_ms >> block_shift_;
        if (blocks_.empty() || blocks_.back().id != id) blocks_.push_back({id, at, at});
        Block& block = blocks_.back();
        const double v = sample.value;
        if (v < block.min) block.min = v;
        if (v > block.max) block.max = v;
        block.sum += v;
        block.end = at + 1;
    }
    to_ = std::max(to_, to);
}

// Drops what lies before `from`; the block it starts in is summed again from there.
void WindowSums::start_at(std::span<const items::HistorySample> samples, std::size_t from) {
    while (!blocks_.empty() && blocks_.front().end <= from) blocks_.pop_front();
    from_ = from;
    if (blocks_.empty()) {
        // The gap up to the new start must not be taken: after a window [0, 10), a start at 15
        // moves to_ to 15.
        to_ = std::max(to_, from);
        return;
    }
    Block& first = blocks_.front();
    if (first.first >= from) return;
    // Summed afresh rather than subtracted from: a lost minimum cannot be undone, and subtraction
    // would round differently from a fresh start.
    Block again{first.id, from, from};
    for (std::size_t at = from; at < first.end; ++at) {
        const double v = samples[at - origin_].value;
        if (v < again.min) again.min = v;
        if (v > again.max) again.max = v;
        again.sum += v;
        again.end = at + 1;
    }
    first = again;
}

bool WindowSums::slide(std::span<const items::HistorySample> samples, std::size_t dropped, std::size_t from,
                       std::size_t to) {
    // With origin_ at 0 and 3 samples dropped, index 2 of the new span is position 5. The check
    // comes before any member changes, so a refusal leaves the sums usable.
    const std::size_t origin = origin_ + dropped;
    if (from + origin < from_ || to + origin < to_) return false;
    origin_ = origin;
    start_at(samples, from + origin);
    take(samples, to + origin);
    return true;
}

WindowStats WindowSums::stats(std::span<const items::HistorySample> samples) const {
    WindowStats stats;
    if (samples.empty()) return stats;
    // Also keeps the division below from a count of zero.
    if (from_ >= to_) {
        stats.min = stats.avg = stats.max = samples.back().value;
        return stats;
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    double sum = 0;
    for (const Block& block : blocks_) {
        if (block.min < lo) lo = block.min;
        if (block.max > hi) hi = block.max;
        sum += block.sum;
    }
    stats.min = lo;
    stats.max = hi;
    stats.avg = sum / static_cast<double>(to_ - from_);
    return stats;
}

}  // namespace opc_ui::views::chart
