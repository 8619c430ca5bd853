/*
 * Computes bus load, timeouts and latency figures for a link from its recorded exchanges.
 * add_sample appends an exchange and keeps running totals per unit; recompute drops what has left
 * the busy window from those totals and derives the figures. Latency is handled apart from this:
 * latency_figures sorts a copy of the ring, while LatencyOrder keeps a sorted mirror up to date
 * with each push.
 */
#include <mb_engine/stats.hpp>

#include <algorithm>
#include <numeric>

namespace mb_engine::stats {
namespace {

// Short lists are sorted by insertion: the usual latency ring and unit list are small.
template <class T, class Less>
void sort_small(std::vector<T>& v, Less less) {
    if (v.size() > 20) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    for (std::size_t i = 1; i < v.size(); ++i)
        for (std::size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Mean (integer division) and nearest-rank 95th percentile of a non-empty ordered list.
LatencyFigures figures_of_ordered(const std::vector<std::uint32_t>& ordered, std::uint64_t sum) {
    const std::size_t n = ordered.size();
    // Rounds 95% of n up to a rank starting at 1: 20 values give (1900 + 99) / 100 = 19, so index
    // 18, and a single value gives rank 1, index 0.
    const std::size_t rank = std::max<std::size_t>((95 * n + 99) / 100, 1);
    return {static_cast<std::uint32_t>(sum / n), ordered[std::min(n - 1, rank - 1)]};
}

// A sample whose end is not after its start counts as 0 instead of wrapping around to a huge
// unsigned value.
std::uint64_t length(const Sample& s) { return s.end_us > s.start_us ? s.end_us - s.start_us : 0; }

}  // namespace

void add_sample(LinkStats& st, Sample sample) {
    const std::uint64_t end = sample.end_us;
    st.samples.push_back(sample);
    if (sample.timed_out) st.timeouts.push_back(sample);
    // The window is added to the old end, not subtracted from the new one, which would wrap while
    // the clock is still below the window's length. Both queues are trimmed by this sample's end,
    // even if it did not time out.
    for (auto* q : {&st.samples, &st.timeouts})
        while (!q->empty() && q->front().end_us + sample_window_us < end) q->pop_front();
    st.busy.push_back(sample);
    auto row = std::find_if(st.busy_by_unit.begin(), st.busy_by_unit.end(),
                            [&](const LinkStats::UnitBusy& u) { return u.unit == sample.unit; });
    // Each unit's row must match the samples in the busy queue, because recompute subtracts them
    // again one by one.
    if (row == st.busy_by_unit.end()) row = st.busy_by_unit.insert(st.busy_by_unit.end(), {sample.unit, 0, 0});
    row->us += length(sample);
    ++row->samples;
}

void recompute(LinkStats& st, std::uint64_t now, std::uint32_t inter_frame_us, float char_time_us) {
    BusFigures& f = st.figures;
    const std::uint64_t w = now > busy_window_us ? now - busy_window_us : 0;
    std::uint64_t window = busy_window_us;
    // A link younger than the window is measured over its own life: 1 s busy since a start 2 s ago
    // is 50%, if the window is longer than that. The fallback of 1 avoids a division by zero.
    if (st.first_start_us) {
        const std::uint64_t first = std::max(*st.first_start_us, w);
        window = first < now ? now - first : 1;
    }
    const std::uint64_t timeout_since = now > sample_window_us ? now - sample_window_us : 0;

    f.unit_shares.clear();
    f.timeout_count = 0;
    std::uint64_t total = 0, timeout_sum = 0;
    // Samples that ended before the window leave it for good (exchanges of a link follow one
    // another, so the samples are in end order).
    auto unit_row = [&](std::uint8_t unit) {
        return std::find_if(st.busy_by_unit.begin(), st.busy_by_unit.end(),
                            [&](const LinkStats::UnitBusy& u) { return u.unit == unit; });
    };
    // The row exists for each sample here, because add_sample made it and it is erased only with
    // its last sample. A unit without samples thus disappears from the shares.
    while (!st.busy.empty() && st.busy.front().end_us <= w) {
        auto row = unit_row(st.busy.front().unit);
        row->us -= length(st.busy.front());
        if (--row->samples == 0) st.busy_by_unit.erase(row);
        st.busy.pop_front();
    }
    for (const auto& u : st.busy_by_unit) f.unit_shares.push_back(UnitShare{0, 0, u.unit});
    // Clipping at the window's edge works on a copy. The rows keep full lengths, since the full
    // length is what gets subtracted when a sample leaves.
    std::vector<std::uint64_t>& busy_us = st.busy_scratch;
    busy_us.clear();
    for (const auto& u : st.busy_by_unit) busy_us.push_back(u.us);
    // The oldest samples may have started before the window: only their part inside counts.
    for (const Sample& s : st.busy) {
        if (s.start_us >= w) break;
        const std::size_t i = std::size_t(unit_row(s.unit) - st.busy_by_unit.begin());
        // With the window starting at 1000, a sample from 900 to 1300 loses 100 and counts 300.
        // The minimums keep the unsigned subtraction from going below zero.
        busy_us[i] -= std::min(busy_us[i], std::min(w - s.start_us, length(s)));
    }
    for (std::size_t i = 0; i < busy_us.size(); ++i) {
        total += busy_us[i];
        f.unit_shares[i].busy_ms = float(double(busy_us[i]) / 1000.0);
    }
    for (const Sample& s : st.timeouts) {
        // Skipped instead of removed: add_sample trims by the newest sample's end, and now may be
        // well past that.
        if (s.end_us <= timeout_since) continue;
        ++f.timeout_count;
        if (s.end_us >= s.start_us) timeout_sum += s.end_us - s.start_us;
    }
    for (UnitShare& u : f.unit_shares)
        u.share_pct = total == 0 ? 0.0f : float(double(u.busy_ms) / (double(total) / 1000.0) * 100.0);
    // Sorting has to wait until here, because the loops above match shares and busy times by
    // index.
    sort_small(f.unit_shares, [](const UnitShare& a, const UnitShare& b) { return a.unit < b.unit; });
    f.occupancy_pct = std::min(float(double(total) / double(window) * 100.0), 100.0f);
    std::uint64_t cycles = 0;
    for (const UnitCycle& u : st.unit_cycle_us) cycles += u.busy_us;
    f.cycle_ms = float(double(cycles) / 1000.0);
    f.timeout_ms = float(double(timeout_sum) / 1000.0);
    f.inter_frame_us = inter_frame_us;
    f.char_time_us = char_time_us;
}

LatencyFigures latency_figures(const std::deque<std::uint32_t>& ring, std::vector<std::uint32_t>& scratch) {
    if (ring.empty()) return {};
    const std::uint64_t sum = std::accumulate(ring.begin(), ring.end(), std::uint64_t{0});
    scratch.assign(ring.begin(), ring.end());
    sort_small(scratch, std::less<>{});
    return figures_of_ordered(scratch, sum);
}

void LatencyOrder::push(std::deque<std::uint32_t>& ring, std::uint32_t us, std::size_t capacity) {
    // Rebuilds the mirror when the sizes differ, as on first use with a filled ring. Only sizes
    // are compared, so the ring's contents should change through push alone.
    if (ordered_.size() != ring.size()) {
        ordered_.assign(ring.begin(), ring.end());
        std::sort(ordered_.begin(), ordered_.end());
        sum_ = std::accumulate(ring.begin(), ring.end(), std::uint64_t{0});
    }
    // Also shrinks a ring whose capacity was lowered: 5 values with capacity 3 drop to 2 before
    // the new one goes in. Among equal values exactly one is erased, which keeps both lists the
    // same size.
    while (!ring.empty() && ring.size() >= capacity) {
        const std::uint32_t old = ring.front();
        ring.pop_front();
        sum_ -= old;
        ordered_.erase(std::lower_bound(ordered_.begin(), ordered_.end(), old));
    }
    // With capacity 0 the loop has emptied the ring, and the new value is dropped as well.
    if (capacity == 0) return;
    ring.push_back(us);
    sum_ += us;
    ordered_.insert(std::upper_bound(ordered_.begin(), ordered_.end(), us), us);
}

LatencyFigures LatencyOrder::figures() const {
    if (ordered_.empty()) return {};
    return figures_of_ordered(ordered_, sum_);
}

}  // namespace mb_engine::stats
