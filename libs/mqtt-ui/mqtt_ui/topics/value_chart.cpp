/*
 * Resamples an irregular value history onto a fixed one-second grid, picks the axis decimals from
 * those samples, and chooses which metric chips fit above the chart. The functions keep no state
 * between calls.
 */
#include <mqtt_ui/topics/value_chart.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace mqtt_ui::topics {

ChartSamples chart_samples(std::span<const ValuePoint> history, std::int64_t now_ms) {
    ChartSamples samples;
    samples.fill(std::numeric_limits<float>::quiet_NaN());
    std::optional<double> held;
    std::optional<std::size_t> first_held;
    std::size_t k = 0;
    for (std::size_t i = 0; i < chart_sample_count; ++i) {
        const std::int64_t t = now_ms - static_cast<std::int64_t>(chart_sample_count - 1 - i) * 1000;
        // `k` only moves forward, so the history must be in ascending time. Of several points
        // within one second the last wins, and points later than `now_ms` are never reached.
        for (; k < history.size() && history[k].first <= t; ++k) held = history[k].second;
        if (!held) continue;
        samples[i] = static_cast<float>(*held);
        if (!first_held) first_held = i;
    }
    if (first_held) std::fill_n(samples.begin(), *first_held, samples[*first_held]);
    return samples;
}

int chart_decimals(const ChartSamples& samples) {
    const bool whole = std::ranges::all_of(samples, [](float v) { return std::isfinite(v) && std::trunc(v) == v; });
    return whole ? 0 : 1;
}

ChipRow metric_chip_row(std::span<const std::string> metrics, std::string_view chosen, std::span<const float> widths,
                        float available) {
    ChipRow row;
    const auto named = std::ranges::find(metrics, chosen);
    row.chosen = named == metrics.end() ? 0 : static_cast<std::size_t>(named - metrics.begin());
    const std::size_t candidates = std::min({metrics.size(), max_metric_chips, widths.size()});
    std::size_t m = std::min<std::size_t>(candidates, 1);
    for (std::size_t tried = candidates; tried >= 2; --tried) {
        // 4 px plus 2 px per gap. Widths 50, 60, 70 with 130 available: three need 188, two need
        // 116, so two are shown; choosing position 2 then gives {0, 2}.
        float total = 4 + 2 * static_cast<float>(tried - 1);
        for (std::size_t i = 0; i < tried; ++i) total += widths[i];
        if (total <= available) {
            m = tried;
            break;
        }
    }
    for (std::size_t i = 0; i < m; ++i) row.shown.push_back(i);
    if (m > 0 && row.chosen >= m) row.shown.back() = row.chosen;
    return row;
}

}  // namespace mqtt_ui::topics
