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

}  // namespace

void add_sample(LinkStats& st, Sample sample) {
    const std::uint64_t end = sample.end_us;
    st.samples.push_back(sample);
    while (!st.samples.empty() && st.samples.front().end_us + sample_window_us < end) st.samples.pop_front();
}

void recompute(LinkStats& st, std::uint64_t now, std::uint32_t inter_frame_us, float char_time_us) {
    BusFigures& f = st.figures;
    const std::uint64_t w = now > busy_window_us ? now - busy_window_us : 0;
    std::uint64_t window = busy_window_us;
    if (st.first_start_us) {
        const std::uint64_t first = std::max(*st.first_start_us, w);
        window = first < now ? now - first : 1;
    }
    const std::uint64_t timeout_since = now > sample_window_us ? now - sample_window_us : 0;

    f.unit_shares.clear();
    f.timeout_count = 0;
    std::uint64_t total = 0, timeout_sum = 0;
    for (const Sample& s : st.samples) {
        if (s.end_us > w) {
            const std::uint64_t from = std::max(s.start_us, w);
            const std::uint64_t overlap = s.end_us > from ? s.end_us - from : 0;
            total += overlap;
            const float ms = float(double(overlap) / 1000.0);
            auto row = std::find_if(f.unit_shares.begin(), f.unit_shares.end(),
                                    [&](const UnitShare& u) { return u.unit == s.unit; });
            if (row == f.unit_shares.end()) f.unit_shares.push_back(UnitShare{ms, 0, s.unit});
            else row->busy_ms += ms;
        }
        if (s.end_us > timeout_since && s.timed_out) {
            ++f.timeout_count;
            if (s.end_us >= s.start_us) timeout_sum += s.end_us - s.start_us;
        }
    }
    for (UnitShare& u : f.unit_shares)
        u.share_pct = total == 0 ? 0.0f : float(double(u.busy_ms) / (double(total) / 1000.0) * 100.0);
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
    const std::size_t n = ring.size();
    const std::size_t rank = std::max<std::size_t>((95 * n + 99) / 100, 1);
    return {static_cast<std::uint32_t>(sum / n), scratch[std::min(n - 1, rank - 1)]};
}

}  // namespace mb_engine::stats
