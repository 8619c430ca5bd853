#include <tessel_ui/widgets/chart_columns.hpp>

#include <algorithm>
#include <limits>

namespace tessel_ui::widgets::chart {
namespace {

constexpr std::size_t max_position = std::numeric_limits<std::uint32_t>::max();

bool finite(float v) { return v >= -std::numeric_limits<float>::max() && v <= std::numeric_limits<float>::max(); }

std::size_t wrapped(std::size_t at, std::size_t size) { return at >= size ? at - size : at; }

// A later value beats a queued one when it is lower (for the minimum) or higher (for the
// maximum); an equal one does not, so the first of equal extremes stays in front, as a forward
// walk that takes only strictly better values finds it.
bool lower(float later, float queued) { return later < queued; }
bool higher(float later, float queued) { return later > queued; }

}  // namespace

const SlidingColumns::Entry& SlidingColumns::Queue::back() const { return ring[wrapped(head + count - 1, ring.size())]; }

void SlidingColumns::Queue::pop_front() {
    head = wrapped(head + 1, ring.size());
    --count;
}

template <typename Beats>
void SlidingColumns::Queue::push(Entry entry, Beats beats) {
    while (count > 0 && beats(entry.value, back().value)) --count;
    if (count == ring.size()) {
        std::vector<Entry> grown(std::max<std::size_t>(4, 2 * ring.size()));
        for (std::size_t i = 0; i < count; ++i) grown[i] = ring[wrapped(head + i, ring.size())];
        ring = std::move(grown);
        head = 0;
    }
    ring[wrapped(head + count, ring.size())] = entry;
    ++count;
}

SlidingColumns::SlidingColumns(std::span<const float> values, std::size_t bucket) : bucket_(std::max<std::size_t>(bucket, 2)) {
    slide(values, 0, 0);
}

// Walks [from, to) backwards: an entry belongs to a queue when no later value beats it, so each
// queue comes out in one pass without pushing and popping.
void SlidingColumns::restart(Column& column, std::span<const float> values, std::size_t from, std::size_t to) {
    column.from = from;
    column.to = to;
    const auto fill = [&](Queue& q, auto beats) {
        scratch_.clear();
        float best = std::numeric_limits<float>::quiet_NaN();
        for (std::size_t p = to; p-- > from;) {
            const float v = values[p - base_];
            if (!finite(v) || (!scratch_.empty() && beats(best, v))) continue;
            scratch_.push_back({static_cast<std::uint32_t>(p), v});
            best = v;
        }
        if (q.ring.size() < scratch_.size()) q.ring.resize(scratch_.size());
        std::reverse_copy(scratch_.begin(), scratch_.end(), q.ring.begin());
        q.head = 0;
        q.count = scratch_.size();
    };
    fill(column.low, lower);
    fill(column.high, higher);
}

void SlidingColumns::take_up_to(Column& column, std::span<const float> values, std::size_t to) const {
    for (std::size_t p = column.to; p < to; ++p) {
        const float v = values[p - base_];
        if (!finite(v)) continue;
        const Entry entry{static_cast<std::uint32_t>(p), v};
        column.low.push(entry, lower);
        column.high.push(entry, higher);
    }
    column.to = std::max(column.to, to);
}

void SlidingColumns::slide(std::span<const float> values, std::size_t dropped, std::size_t kept) {
    const std::size_t n = values.size();
    std::size_t base = base_ + dropped;
    std::size_t unchanged_to = base + kept;
    if (base + n > max_position) {
        // Start the positions afresh long before they would no longer fit an entry.
        columns_.clear();
        base = 0;
        unchanged_to = 0;
    }
    base_ = base;
    const std::size_t old_count = columns_.size();
    const std::size_t count = (n + bucket_ - 1) / bucket_;
    columns_.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        const std::size_t from = base + c * bucket_;
        const std::size_t to = base + std::min(n, (c + 1) * bucket_);
        Column& column = columns_[c];
        if (c >= old_count || column.to > unchanged_to || column.to <= from) {
            restart(column, values, from, to);
            continue;
        }
        while (column.low.count > 0 && column.low.front().position < from) column.low.pop_front();
        while (column.high.count > 0 && column.high.front().position < from) column.high.pop_front();
        column.from = from;
        take_up_to(column, values, to);
    }
}

SlidingColumns::Decimation SlidingColumns::decimation(std::span<const float> values) const {
    Decimation out;
    std::vector<std::size_t>& kept = out.indexes;
    const std::size_t n = values.size();
    if (n == 0) return out;
    // Queued values are finite; only the first and the last sample need looking at.
    auto keep = [&](std::size_t i) {
        if (kept.empty() || kept.back() != i) kept.push_back(i);
    };
    kept.reserve(2 * columns_.size() + 2);
    if (finite(values[0])) keep(0);
    for (const Column& column : columns_) {
        if (column.low.count == 0) continue;
        const Entry& low = column.low.front();
        const Entry& high = column.high.front();
        keep(std::min(low.position, high.position) - base_);
        keep(std::max(low.position, high.position) - base_);
        if (!out.range) out.range.emplace(low.value, high.value);
        out.range->first = std::min(out.range->first, low.value);
        out.range->second = std::max(out.range->second, high.value);
    }
    if (finite(values[n - 1])) keep(n - 1);
    return out;
}

}  // namespace tessel_ui::widgets::chart
