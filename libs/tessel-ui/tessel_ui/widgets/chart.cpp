#include <tessel_ui/widgets/chart.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/chart_columns.hpp>
#include <tessel_ui/text.hpp>

#include <hvx_core/thousands.hpp>

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <utility>

namespace tessel_ui::widgets::chart {
namespace {

constexpr FontId axis_font{10.5f, FontFamily::Monospace};
constexpr FontId name_font{11, FontFamily::Proportional};
constexpr FontId legend_value_font{11.5f, FontFamily::MonoMedium};
constexpr FontId tip_font{11, FontFamily::Monospace};

GalleyRef text_galley(Ui& ui, std::string_view text, FontId font) {
    return ui.fonts().layout(TextJob::simple(text, font, {}));
}

std::string value_text(std::uint16_t digits, const Series& s, std::size_t i) {
    std::string out;
    if (i >= s.values.size()) return out;
    format_tick(out, digits, s.values[i]);
    if (!s.unit.empty()) {
        out += ' ';
        out += s.unit;
    }
    return out;
}

// The samples a series was decimated from: the same span and revision mean the same samples.
struct SeriesKey {
    const float* data = nullptr;
    std::size_t size = 0;
    std::uint64_t revision = 0;
    friend bool operator==(const SeriesKey&, const SeriesKey&) = default;
};

// What a chart keeps between frames: its axis for `keys` and `decimals`, and its decimation for
// them at `longest` samples over `width` points, at `revision`; for each series that slides, the
// columns its decimation is kept in.
struct ChartMemory {
    std::vector<SeriesKey> keys;
    std::optional<std::uint16_t> decimals;
    ValueAxis axis;
    std::size_t longest = 0;
    float width = -1;
    std::uint64_t revision = 0;
    std::vector<std::vector<std::size_t>> indexes;
    std::vector<std::optional<SlidingColumns>> sliding;
};

std::vector<SeriesKey> keys_of(std::span<const Series> series, std::uint64_t revision) {
    std::vector<SeriesKey> keys;
    keys.reserve(series.size());
    for (const Series& s : series) keys.push_back({s.values.data(), s.values.size(), revision});
    return keys;
}

Response show_chart(Ui& ui, const Chart& chart, std::optional<std::uint64_t> revision,
                    std::span<const std::optional<Slide>> slides);

}  // namespace

void format_tick(std::string& out, std::uint16_t digits, double value) {
    if (!std::isfinite(value)) {
        out += "—";
        return;
    }
    const std::string fixed = fmt::format("{:.{}f}", std::fabs(value), int(digits));
    const std::size_t point = fixed.find('.');
    const std::string_view integer = std::string_view(fixed).substr(0, point);
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(fixed).substr(point + 1);
    const bool nonzero = fixed.find_first_not_of("0.") != std::string::npos;
    if (value < 0 && nonzero) out += '-';
    out += hvx_core::thousands::grouped_digits(integer);
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
}

namespace {

// The fewest decimals, at most three, that show every tick of `step` as it is: the ticks are whole
// multiples of the step, so a step of 2.5 needs one and 0.25 two.
std::uint16_t tick_decimals(double step) {
    for (std::uint16_t d = 0; d < 3; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, scaled)) return d;
    }
    return 3;
}

}  // namespace

namespace {

// The lowest and the highest finite value; none when no value is finite. Comparisons with NaN are
// false, so only infinities need leaving out; a flat loop over floats keeps a million-sample
// series cheap.
std::optional<std::pair<float, float>> finite_range(std::span<const float> values) {
    float flo = std::numeric_limits<float>::infinity(), fhi = -flo;
    for (float v : values) {
        const bool finite = v >= -std::numeric_limits<float>::max() && v <= std::numeric_limits<float>::max();
        flo = finite && v < flo ? v : flo;
        fhi = finite && v > fhi ? v : fhi;
    }
    if (flo <= fhi) return std::pair{flo, fhi};
    return std::nullopt;
}

// Widens [lo, hi] to take in `range`.
void take_in(double& lo, double& hi, const std::optional<std::pair<float, float>>& range) {
    if (!range) return;
    lo = std::min(lo, double(range->first));
    hi = std::max(hi, double(range->second));
}

// The axis over the values from `lo` to `hi` (lo > hi: none).
ValueAxis axis_over(double lo, double hi, std::optional<std::uint16_t> decimals) {
    if (!(lo <= hi)) {
        lo = 0;
        hi = 1;
    }
    if (hi - lo < 1e-9) {
        // One either side; from 2^53 on a double cannot hold v ± 1 and the range would stay
        // empty, so there a small part of the value instead.
        const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
        const double pad = magnitude < 0x1p53 ? 1.0 : magnitude * 0x1p-40;
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / 3;
    double e = std::pow(10.0, std::floor(std::log10(raw)));
    constexpr std::array<double, 4> factors = {1, 2, 2.5, 5};
    std::size_t k = 0;
    while (k < factors.size() && raw / e > factors[k]) ++k;
    ValueAxis axis;
    axis.step = k < factors.size() ? factors[k] * e : 10 * e;
    // With the decimals given, every tick must read as it is with them: the next larger step that
    // does (a 0.5 step labelled without decimals would read "20", "20", "21").
    while (decimals && tick_decimals(axis.step) > *decimals) {
        if (++k >= factors.size()) {
            k = 0;
            e *= 10;
        }
        axis.step = factors[k] * e;
    }
    axis.bottom = std::floor(lo / axis.step) * axis.step;
    axis.top = std::ceil(hi / axis.step) * axis.step;
    axis.ticks = int(std::lround((axis.top - axis.bottom) / axis.step));
    axis.decimals = decimals ? *decimals : tick_decimals(axis.step);
    return axis;
}

}  // namespace

ValueAxis value_axis(std::span<const Series> series, std::optional<std::uint16_t> decimals) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Series& s : series) take_in(lo, hi, finite_range(s.values));
    return axis_over(lo, hi, decimals);
}

std::size_t bucket_size(std::size_t longest, float plot_width) {
    return std::max<std::size_t>(1, std::size_t(double(longest) / std::max(plot_width, 1.0f)));
}

std::vector<std::size_t> decimate(std::span<const float> values, std::size_t longest, float plot_width) {
    std::vector<std::size_t> out;
    const std::size_t n = values.size();
    if (n == 0) return out;
    const std::size_t d = bucket_size(longest, plot_width);
    auto keep = [&](std::size_t i) {
        if (std::isfinite(values[i]) && (out.empty() || out.back() != i)) out.push_back(i);
    };
    if (d == 1) {
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) keep(i);
        return out;
    }
    out.reserve(2 * (n / d) + 4);
    keep(0);
    for (std::size_t b = 0; b < n; b += d) {
        const std::size_t e = std::min(n, b + d);
        std::size_t first = b;
        while (first < e && !std::isfinite(values[first])) ++first;
        if (first == e) continue;
        std::size_t lo = first, hi = first;
        float lov = values[first], hiv = lov;
        for (std::size_t i = first + 1; i < e; ++i) {
            const float v = values[i];
            if (v < lov && v >= -std::numeric_limits<float>::max()) lov = v, lo = i;
            if (v > hiv && v <= std::numeric_limits<float>::max()) hiv = v, hi = i;
        }
        keep(std::min(lo, hi));
        keep(std::max(lo, hi));
    }
    keep(n - 1);
    return out;
}

Colour series_colour(const theme::Colours& colours, std::size_t position) {
    const Colour in_turn[] = {colours.series_1, colours.series_2, colours.series_3, colours.series_4};
    return in_turn[position % std::size(in_turn)];
}

std::string time_label(double seconds_ago) {
    const long long k = std::llround(seconds_ago);
    if (k == 0) return "now";
    if (k < 60) return fmt::format("-{}s", k);
    return fmt::format("-{}m", std::llround(double(k) / 60));
}

Response show(Ui& ui, const Chart& chart) { return show_chart(ui, chart, std::nullopt, {}); }

Response show(Ui& ui, const Chart& chart, std::uint64_t revision) { return show_chart(ui, chart, revision, {}); }

Response show(Ui& ui, const Chart& chart, std::uint64_t revision, std::span<const std::optional<Slide>> slides) {
    return show_chart(ui, chart, revision, slides);
}

namespace {

// The chart's memory under its id; none without a revision or an id.
ChartMemory* chart_memory(Ui& ui, const Chart& chart, std::optional<std::uint64_t> revision) {
    if (!revision || chart.id == 0) return nullptr;
    return &ui.ctx().memory().get_or_insert(Id(chart.id).with("chart-decimation"), ChartMemory{});
}

// Whether `slide` can lead from `before` values at revision `seen` to `after` values.
bool slides_from(const Slide& slide, std::uint64_t seen, std::size_t before, std::size_t after) {
    return slide.since == seen && slide.dropped <= before && slide.kept <= before - slide.dropped && slide.kept <= after;
}

// Series `i`'s decimation at `bucket` samples per bucket, with the range of its finite values.
// A series that slides keeps its columns: moved on by its slide, or worked out afresh once.
std::vector<std::size_t> series_indexes(ChartMemory& memory, const Chart& chart, const std::vector<SeriesKey>& keys,
                                        std::span<const std::optional<Slide>> slides, std::size_t i, std::size_t bucket,
                                        std::optional<std::pair<float, float>>& range) {
    const std::span<const float> values = chart.series[i].values;
    std::optional<SlidingColumns>& sliding = memory.sliding[i];
    const std::optional<Slide> slide = i < slides.size() ? slides[i] : std::nullopt;
    if (!slide || bucket < 2) {
        sliding.reset();
        range = finite_range(values);
        return decimate(values, memory.longest, memory.width);
    }
    const bool same_values = i < memory.keys.size() && memory.keys[i] == keys[i];
    const bool slid = i < memory.keys.size() && slides_from(*slide, memory.revision, memory.keys[i].size, values.size());
    if (!sliding || sliding->bucket() != bucket || !(same_values || slid)) sliding.emplace(values, bucket);
    else if (!same_values) sliding->slide(values, slide->dropped, slide->kept);
    SlidingColumns::Decimation decimation = sliding->decimation(values);
    range = decimation.range;
    return std::move(decimation.indexes);
}

// Brings the memory's axis and decimation up to date with the series, the revision and the plot.
void refresh_memory(ChartMemory& memory, const Chart& chart, std::uint64_t revision,
                    std::span<const std::optional<Slide>> slides, std::size_t longest, float width) {
    std::vector<SeriesKey> keys = keys_of(chart.series, revision);
    if (memory.keys == keys && memory.decimals == chart.decimals && memory.longest == longest && memory.width == width)
        return;
    memory.longest = longest;
    memory.width = width;
    const std::size_t bucket = bucket_size(longest, width);
    memory.sliding.resize(chart.series.size());
    memory.indexes.resize(chart.series.size());
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        std::optional<std::pair<float, float>> range;
        memory.indexes[i] = series_indexes(memory, chart, keys, slides, i, bucket, range);
        take_in(lo, hi, range);
    }
    memory.axis = axis_over(lo, hi, chart.decimals);
    memory.decimals = chart.decimals;
    memory.keys = std::move(keys);
    memory.revision = revision;
}

// Where the chart draws: its whole area, the plot inside the axes, the value axis and the
// length of the longest series.
struct Frame {
    Rect area;
    Rect plot;
    ValueAxis axis;
    std::size_t longest = 0;

    float y_of(double v) const {
        return float(plot.min.y + (1 - (v - axis.bottom) / (axis.top - axis.bottom)) * plot.height());
    }
};

// The frame without its axis.
Frame frame_of(const Chart& chart, Rect area) {
    Frame f;
    f.area = area;
    f.plot = Rect({area.min.x + 48, area.min.y + 6 + (chart.legend ? 20 : 0)}, {area.max.x - 6, area.max.y - 18});
    for (const Series& s : chart.series) f.longest = std::max(f.longest, s.values.size());
    return f;
}

void paint_value_axis(Ui& ui, const Painter& p, const Frame& f) {
    const theme::Colours& c = ui.colours();
    std::string label;
    for (int i = 0; i <= f.axis.ticks; ++i) {
        const double v = f.axis.bottom + i * f.axis.step;
        const float y = f.y_of(v);
        p.hline(f.plot.min.x, f.plot.max.x, y, {1, c.divider});
        label.clear();
        format_tick(label, f.axis.decimals, v);
        const GalleyRef g = text_galley(ui, label, axis_font);
        p.galley_in({f.plot.min.x - 8 - g->size.x, p.round_to_pixel_centre(y) - g->size.y / 2}, *g, c.text_muted);
    }
}

// The oldest, middle and newest sample's age under the plot.
void paint_time_axis(Ui& ui, const Painter& p, const Chart& chart, const Frame& f) {
    const std::size_t n = f.longest;
    if (n < 2) return;
    const std::size_t idx[3] = {0, (n - 1) / 2, n - 1};
    for (int k = 0; k < 3; ++k) {
        const float x = f.plot.min.x + float(idx[k]) * f.plot.width() / float(n - 1);
        const GalleyRef g = text_galley(ui, time_label(double(n - 1 - idx[k]) * chart.interval), axis_font);
        const float left = k == 0 ? x : k == 1 ? x - g->size.x / 2 : x - g->size.x;
        p.galley_in({left, f.area.max.y - 2 - g->size.y}, *g, ui.colours().text_muted);
    }
}

// One quad per pair of points, without anti-aliased edges: the fringes of neighbouring quads
// would overlap and show as seams.
void paint_fill(const Painter& p, std::span<const ImVec2> points, float bottom, Colour fill) {
    ImDrawList* list = p.draw_list();
    const ImDrawListFlags saved = list->Flags;
    list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const ImVec2 quad[4] = {points[i], points[i + 1], {points[i + 1].x, bottom}, {points[i].x, bottom}};
        p.convex_polygon(quad, fill, {});
    }
    list->Flags = saved;
}

// Each series as a line through its kept samples, the newest at the right edge, the first one
// filled below when asked, and its reference value dashed.
void paint_series(const Painter& p, const Chart& chart, const Frame& f, const ChartMemory* memory) {
    const std::size_t n = f.longest;
    const float pw = f.plot.width();
    const float x_scale = pw / float(std::max<std::size_t>(n, 2) - 1);
    std::vector<ImVec2> points;
    std::vector<std::size_t> fresh;
    for (std::size_t si = 0; si < chart.series.size(); ++si) {
        const Series& s = chart.series[si];
        const std::size_t len = s.values.size();
        if (len < 2) continue;
        points.clear();
        if (!memory) fresh = decimate(s.values, n, pw);
        const std::vector<std::size_t>& indexes = memory ? memory->indexes[si] : fresh;
        points.reserve(indexes.size());
        for (std::size_t i : indexes)
            points.push_back({f.plot.min.x + float(n - len + i) * x_scale, f.y_of(s.values[i])});
        if (chart.fill && si == 0 && points.size() >= 2) paint_fill(p, points, f.plot.max.y, s.colour.multiply(0.1f));
        p.polyline(points, {1.75f, s.colour});
        if (s.reference) {
            const float y = f.y_of(*s.reference);
            if (y >= f.plot.min.y && y <= f.plot.max.y)
                p.dashed_line({f.plot.min.x, y}, {f.plot.max.x, y}, {1, s.colour.multiply(0.7f)}, 4, 3);
        }
    }
}

// The series' names and newest values in a row above the plot; those that do not fit are counted.
void paint_legend(Ui& ui, const Painter& p, const Chart& chart, const Frame& f) {
    const theme::Colours& c = ui.colours();
    const float centre = f.area.min.y + 8;
    float x = f.area.min.x;
    for (std::size_t si = 0; si < chart.series.size(); ++si) {
        const Series& s = chart.series[si];
        const std::string value = s.values.empty() ? std::string() : value_text(f.axis.decimals, s, s.values.size() - 1);
        const GalleyRef name = text_galley(ui, s.name, name_font);
        const GalleyRef val = text_galley(ui, value, legend_value_font);
        if (x + 16 + name->size.x + 6 + val->size.x > f.area.max.x) {
            const GalleyRef more = text_galley(ui, fmt::format("+{}", chart.series.size() - si), name_font);
            if (x + more->size.x <= f.area.max.x) p.galley_in({x, centre - more->size.y / 2}, *more, c.text_muted);
            return;
        }
        p.rect_filled(Rect({x, centre - 1}, {x + 10, centre + 1}), 2, s.colour);
        p.galley_in({x + 16, centre - name->size.y / 2}, *name, c.text_secondary);
        const float vx = x + 16 + name->size.x + 6;
        p.galley_in({vx, centre - val->size.y / 2}, *val, c.text);
        x = vx + val->size.x + 14;
    }
}

// The sample under the pointer, when the pointer is over the plot.
std::optional<std::size_t> hovered_sample(const Response& r, const Frame& f) {
    const std::size_t n = f.longest;
    const ImVec2 m = ImGui::GetIO().MousePos;
    if (n < 2 || !r.hovered || m.x < f.plot.min.x || m.x > f.plot.max.x || m.y < f.plot.min.y - 6 ||
        m.y > f.plot.max.y + 6)
        return std::nullopt;
    const long long raw = std::llround((m.x - f.plot.min.x) / f.plot.width() * float(n - 1));
    return std::size_t(std::clamp<long long>(raw, 0, (long long)(n - 1)));
}

float sample_x(const Frame& f, std::size_t i) {
    return f.plot.min.x + float(i) * f.plot.width() / float(f.longest - 1);
}

// A vertical line through sample `i` with a dot on each series that has it.
void paint_crosshair(Ui& ui, const Painter& p, const Chart& chart, const Frame& f, std::size_t i) {
    const theme::Colours& c = ui.colours();
    const std::size_t n = f.longest;
    const float x = sample_x(f, i);
    p.vline(x, f.plot.min.y, f.plot.max.y, {1, c.field_border});
    for (const Series& s : chart.series) {
        const std::size_t len = s.values.size();
        if (len == 0 || i < n - len || !std::isfinite(s.values[i - (n - len)])) continue;
        const ImVec2 dot{x, f.y_of(s.values[i - (n - len)])};
        p.circle_filled(dot, 3.5f, s.colour);
        p.circle_stroke(dot, 3.5f, {2, c.panel});
    }
}

// The box beside the crosshair: the sample's age, then each series' name and value.
void paint_sample_tip(Ui& ui, const Chart& chart, const Frame& f, std::size_t i) {
    const theme::Colours& c = ui.colours();
    const std::size_t n = f.longest;
    const float x = sample_x(f, i);
    const double ago = double(n - 1 - i) * chart.interval;
    const GalleyRef header =
        text_galley(ui, ago > 0 ? fmt::format("{}s ago", std::llround(ago)) : std::string("now"), tip_font);
    struct Row {
        GalleyRef name, value;
        Colour colour;
    };
    std::vector<Row> rows;
    float content = std::max(124.0f, header->size.x);
    for (const Series& s : chart.series) {
        const std::size_t len = s.values.size();
        const std::string v = len > 0 && i >= n - len ? value_text(f.axis.decimals, s, i - (n - len)) : std::string();
        Row row{text_galley(ui, s.name, name_font), text_galley(ui, v, tip_font), s.colour};
        content = std::max(content, row.name->size.x + 26 + row.value->size.x);
        rows.push_back(std::move(row));
    }
    const float box_w = content + 16;
    const float box_h = header->size.y + 15 + 16 * float(rows.size());
    float left = x + 12;
    if (left + box_w > f.area.max.x) left = x - 12 - box_w;
    const Rect box = Rect::from_min_size({left, f.plot.min.y + 4}, {box_w, box_h});
    const Painter tip = ui.foreground_painter();
    tip.shadow(box, 6, c.shadow);
    tip.rect(box, 6, c.popup, {1, c.border});
    tip.galley_in({box.min.x + 8, box.min.y + 6}, *header, c.text_muted);
    float top = box.min.y + 6 + header->size.y + 3;
    for (const Row& row : rows) {
        const float cy = top + 8;
        tip.rect_filled(Rect({box.min.x + 8, cy - 1}, {box.min.x + 18, cy + 1}), 1, row.colour);
        tip.galley_in({box.min.x + 24, cy - row.name->size.y / 2}, *row.name, c.text_secondary);
        tip.galley_in({box.max.x - 8 - row.value->size.x, cy - row.value->size.y / 2}, *row.value, c.text);
        top += 16;
    }
}

Response show_chart(Ui& ui, const Chart& chart, std::optional<std::uint64_t> revision,
                    std::span<const std::optional<Slide>> slides) {
    const float width = std::max(ui.available_width(), 120.0f);
    const float height = chart.height + (chart.legend ? 20 : 0);
    const Response r = ui.allocate({width, height}, Sense::Hover, chart.id);
    if (!r.visible) return r;
    const Painter p = ui.painter().with_clip(r.rect.expand(4));
    ChartMemory* memory = chart_memory(ui, chart, revision);
    Frame f = frame_of(chart, r.rect);
    if (memory) refresh_memory(*memory, chart, *revision, slides, f.longest, f.plot.width());
    f.axis = memory ? memory->axis : value_axis(chart.series, chart.decimals);
    paint_value_axis(ui, p, f);
    paint_time_axis(ui, p, chart, f);
    paint_series(p, chart, f, memory);
    if (chart.legend) paint_legend(ui, p, chart, f);
    if (const std::optional<std::size_t> i = hovered_sample(r, f)) {
        paint_crosshair(ui, p, chart, f, *i);
        paint_sample_tip(ui, chart, f, *i);
    }
    return r;
}

}  // namespace

}  // namespace tessel_ui::widgets::chart
