#include <opc_ui/history/chart/axes.hpp>

#include <algorithm>
#include <cmath>

namespace opc_ui::history::chart {
namespace {

constexpr std::size_t most_ticks = 20;  // a huge value over a tiny range must not loop for ever

double nice_step(double raw) {
    const double m = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / m;
    if (r <= 1) return m;
    if (r <= 2) return 2 * m;
    if (r <= 2.5) return 2.5 * m;
    if (r <= 5) return 5 * m;
    return 10 * m;
}

}  // namespace

ValueRange plotted_range(std::optional<ValueRange> read) {
    if (!read || !std::isfinite(read->min) || !std::isfinite(read->max) || read->max < read->min) return {};
    if (read->max - read->min < 1e-9) return {read->min - 1, read->max + 1};
    return *read;
}

Ticks value_ticks(ValueRange range) {
    Ticks t;
    const double raw = (range.max - range.min) / 3;
    if (!(raw > 0) || !std::isfinite(raw)) return t;
    t.step = nice_step(raw);
    // A small tolerance keeps 0.1 at one decimal where log10 lands a hair above -1.
    if (t.step < 1) t.decimals = static_cast<std::uint16_t>(std::clamp(std::ceil(-std::log10(t.step) - 1e-9), 0.0, 3.0));
    // The same tolerance keeps a bound that is a multiple of the step (0.3 of 0.1) a tick.
    const double first = std::ceil(range.min / t.step - 1e-9);
    const double last = std::floor(range.max / t.step + 1e-9);
    for (double i = first; i <= last && t.values.size() < most_ticks; ++i) t.values.push_back(i * t.step);
    return t;
}

}  // namespace opc_ui::history::chart
