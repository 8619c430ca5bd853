/*
 * Draws the history chart in one pass per call and turns a click on it into a selection. The value
 * range and ticks are worked out first, because the widest tick label sets the left margin and
 * with it the plot rectangle that the axes, bands, lines and hover all map through. Bands are
 * painted before the lines, and the hover marker and tip come last so they lie on top. Line
 * positions are kept in the UI memory between calls, relative to the plot's corner; the rest is
 * worked out anew each time.
 */
#include <opc_ui/history/chart/chart.hpp>

#include <opc_ui/history/table.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc_ui::history::chart {
namespace {

namespace h = opc_ui::history;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float header_height = 22;
constexpr float times_height = 18;
constexpr float least_margin = 48;
constexpr float right_margin = 12;
// Pixels above and below the plot that still count as pointing at it, so a point drawn on the top
// or bottom edge can be reached from either side.
constexpr float hover_reach = 6;
constexpr FontId axis_font = FontId::proportional(10.5f);

Colour accent(const tessel_ui::theme::Colours& c) { return c.warn; }

std::string tick_text(std::uint16_t digits, double value) {
    std::string out;
    tessel_ui::widgets::chart::format_tick(out, digits, value);
    return out;
}

// Measured with no width limit, so the result is the text's full width and not what fits
// somewhere.
float text_width(Ui& ui, std::string_view text, FontId font) {
    return tessel_ui::widgets::one_line(ui.fonts(), text, font, ui.colours().text, std::numeric_limits<float>::infinity())->size.x;
}

// None for a read that cannot be plotted; plotted_range then supplies a default, so the axes are
// drawn all the same.
std::optional<ValueRange> read_range(const h::HistoryResult& r) {
    if (!r.shape.plottable) return std::nullopt;
    return ValueRange{r.shape.min, r.shape.max};
}

// The range is not part of the key, so it has to follow from r alone, as it does in show; a range
// changed on its own would leave the old lines in place. The key holds the plot's size but not its
// position, so moving the chart does not rebuild them.
const ChartLines& cached_lines(Ui& ui, tessel_ui::Id id, const h::HistoryResult& r, ValueRange range, ImVec2 size) {
    ChartLines& kept = ui.ctx().memory().get_or_insert(id.with("lines"), ChartLines{});
    if (kept.key != lines_key(r, size)) kept = chart_lines(r, range, size);
    return kept;
}

// Maps between data and screen. x_of and y_of use the same formulas as the kept lines, shifted by
// the plot's corner, so the hover marker lands on the line. The time span, the extent of the range
// and the plot's width are divisors and must not be zero.
struct Plot {
    Rect rect;
    TimeSpan time;
    ValueRange range;
    float x_of(std::int64_t ms) const {
        // The difference is taken in 64-bit integers and narrowed to float last, since a float's
        // 24 significant bits cannot tell neighbouring millisecond timestamps apart. In a plot 600
        // px wide over 60000 ms, a point 15000 ms in lies 150 px from the left edge.
        return rect.min.x + static_cast<float>(static_cast<double>(ms - time.first) * rect.width() / static_cast<double>(time.span));
    }
    double time_at(float x) const { return static_cast<double>(time.first) + (x - rect.min.x) * static_cast<double>(time.span) / rect.width(); }
    // Screen y grows downwards, so the fraction is taken from 1: range.max lands on the top edge
    // and range.min on the bottom edge.
    float y_of(double v) const { return rect.min.y + static_cast<float>((1 - (v - range.min) / (range.max - range.min)) * rect.height()); }
};

void value_axis(Ui& ui, const tessel_ui::Painter& p, const Plot& plot, const Ticks& ticks) {
    const auto& c = ui.colours();
    for (double v : ticks.values) {
        const float y = plot.y_of(v);
        p.hline(plot.rect.min.x, plot.rect.max.x, p.round_to_pixel_centre(y), tessel_ui::Stroke{1, c.divider});
        const std::string text = tick_text(ticks.decimals, v);
        // Right-aligned to end 8 px before the plot; left_margin reserves 14 px beyond the widest
        // label, which leaves at least 6 px free on its left.
        p.text({plot.rect.min.x - 8 - text_width(ui, text, axis_font), y - 7}, axis_font, c.text_muted, text);
    }
}

void time_axis(Ui& ui, const tessel_ui::Painter& p, const Plot& plot) {
    for (int i = 0; i <= 4; ++i) {
        // Multiplying before dividing loses less to integer division: a span of 10 ms gives the
        // offsets 0, 2, 5, 7 and 10, while span / 4 * i would end at 8.
        const auto at = plot.time.first + plot.time.span * i / 4;
        const std::string text = views::format_hour_minute(at);
        const float w = text_width(ui, text, axis_font);
        const float x = plot.rect.min.x + plot.rect.width() * static_cast<float>(i) / 4;
        // The first label starts at the plot's left edge and the last ends at its right edge, so
        // neither sticks out; the three between are centred on their times.
        const float left = i == 0 ? x : i == 4 ? x - w : x - w / 2;
        p.text({left, plot.rect.max.y + 4}, axis_font, ui.colours().text_muted, text);
    }
}

void bands(const tessel_ui::Painter& p, const Plot& plot, const ChartInput& in, const tessel_ui::theme::Colours& c,
           const std::optional<history::HistorySelection>& selection) {
    const auto& all = in.result->shape.bands;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The selection's index counts within shape.bands, the same index that hover stores when a
        // band is clicked.
        const bool selected = selection && selection->kind == history::HistorySelection::Kind::Gap && selection->index == i;
        float left = std::max(plot.rect.min.x, plot.x_of(all[i].start_ms));
        float right = std::min(plot.rect.max.x, plot.x_of(all[i].end_ms));
        // A short gap in a long read can be far narrower than a pixel; it is drawn 2 px wide so
        // that it stays visible.
        if (right - left < 2) right = left + 2;
        const Rect band{{left, plot.rect.min.y}, {right, plot.rect.max.y}};
        p.rect_filled(band, 0, accent(c).multiply(selected ? 0.22f : 0.10f));
        if (in.processed) {
            p.vline(left, band.min.y, band.max.y, tessel_ui::Stroke{1, accent(c).multiply(0.35f)});
            p.vline(right, band.min.y, band.max.y, tessel_ui::Stroke{1, accent(c).multiply(0.35f)});
        }
    }
}

void lines(const tessel_ui::Painter& p, const Plot& plot, const ChartLines& kept, Colour colour) {
    // One buffer serves all runs. Each run is a polyline of its own, so no stroke joins the points
    // on either side of a gap.
    std::vector<ImVec2> placed;
    for (const auto& line : kept.lines) {
        placed.resize(line.size());
        std::ranges::transform(line, placed.begin(), [&](ImVec2 v) { return ImVec2{v.x + plot.rect.min.x, v.y + plot.rect.min.y}; });
        p.polyline(placed, tessel_ui::Stroke{1.75f, colour});
    }
    for (ImVec2 d : kept.dots) p.circle_filled({d.x + plot.rect.min.x, d.y + plot.rect.min.y}, 2.5f, colour);
}

std::string good_value_text(const ChartInput& in, double value) {
    std::string text = tick_text(in.result->decimals, value);
    if (!in.unit.empty()) text += fmt::format(" {}", in.unit);
    return text;
}

void header(Ui& ui, const tessel_ui::Painter& p, Rect area, const ChartInput& in) {
    const auto& c = ui.colours();
    const Rect label = p.text({area.min.x, area.min.y + 3}, FontId::proportional(11), c.text_secondary, in.label);
    const auto& points = in.result->points;
    // Searches backwards, so trailing points that are not drawable are passed over; if none is
    // drawable, the header shows the label alone.
    const auto last_good = std::find_if(points.rbegin(), points.rend(), h::drawable);
    if (last_good != points.rend())
        p.text({label.max.x + 6, area.min.y + 2}, FontId::proportional(11.5f), c.text, good_value_text(in, last_good->value));
}

void hover(Ui& ui, const Plot& plot, const ChartInput& in, ImVec2 pointer, bool clicked,
           std::optional<history::HistorySelection>& selection) {
    const auto& c = ui.colours();
    const tessel_ui::Painter p = ui.painter();
    const Colour line = c.dark ? Colour::argb(0xff4e5157) : Colour::argb(0xffc9ccd6);
    const double t = plot.time_at(pointer.x);
    const h::HistoryResult& r = *in.result;
    using Kind = history::HistorySelection::Kind;
    // Bands take precedence over points: the return below keeps a point near the band from being
    // marked or selected by the same click.
    if (const auto band = band_at(r.shape.bands, t)) {
        const h::HistoryBand& b = r.shape.bands[*band];
        p.vline(pointer.x, plot.rect.min.y, plot.rect.max.y, tessel_ui::Stroke{1, line});
        // Kept in a local because TipTexts holds only views; temporaries made inside the call
        // itself live until hover_tip returns.
        const std::string span = fmt::format("{} to {}", views::format_hour_minute(b.start_ms), views::format_hour_minute(b.end_ms));
        hover_tip(ui.foreground_painter(), {span, "", b.bad ? "Bad values" : "no data", format_span(b.end_ms - b.start_ms)}, c, pointer,
                  plot.rect);
        if (clicked) selection = history::HistorySelection{Kind::Gap, *band};
        return;
    }
    const auto nearest = nearest_point(r.points, t);
    if (!nearest) return;
    const h::HistoryPoint& point = r.points[*nearest];
    const float x = plot.x_of(point.time_ms);
    p.vline(x, plot.rect.min.y, plot.rect.max.y, tessel_ui::Stroke{1, line});
    // The status text is what the tip shows for a point that is not drawable; a drawable one
    // replaces it with its value and also gets a marker.
    std::string value = opc_core::codec::text::status_code_text(point.status).str();
    if (h::drawable(point)) {
        // A disc in the panel colour covers the line first, so the ring drawn over it looks
        // hollow.
        p.circle_filled({x, plot.y_of(point.value)}, 3.5f, c.panel);
        p.circle_stroke({x, plot.y_of(point.value)}, 3.5f, tessel_ui::Stroke{2, c.series_1});
        value = good_value_text(in, point.value);
    }
    hover_tip(ui.foreground_painter(), {views::format_date_time_ms(point.time_ms), "", in.label, value}, c, pointer, plot.rect);
    if (clicked) selection = history::HistorySelection{Kind::Point, *nearest};
}

float left_margin(Ui& ui, const Ticks& ticks) {
    float widest = 0;
    for (double v : ticks.values) widest = std::max(widest, text_width(ui, tick_text(ticks.decimals, v), axis_font));
    // Labels up to 34 px wide fit the least margin of 48; a 40 px label moves the plot to 54.
    return std::max(least_margin, widest + 14);
}

}  // namespace

std::optional<std::size_t> nearest_point(std::span<const h::HistoryPoint> points, double time_ms) {
    if (points.empty()) return std::nullopt;
    // The binary search needs the points in ascending order of time.
    const auto later = std::ranges::lower_bound(points, time_ms, {}, [](const h::HistoryPoint& p) { return static_cast<double>(p.time_ms); });
    if (later == points.begin()) return 0;
    if (later == points.end()) return points.size() - 1;
    const auto earlier = later - 1;
    const double before = time_ms - static_cast<double>(earlier->time_ms);
    const double after = static_cast<double>(later->time_ms) - time_ms;
    // The strict comparison gives a tie to the earlier point: with points at 100 and 200, a time
    // of 150 yields index 0 and 151 yields index 1.
    return static_cast<std::size_t>((after < before ? later : earlier) - points.begin());
}

// Both ends count as inside, so where two bands share a time the one with the lower index is
// returned.
std::optional<std::size_t> band_at(std::span<const h::HistoryBand> bands, double time_ms) {
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (time_ms >= static_cast<double>(bands[i].start_ms) && time_ms <= static_cast<double>(bands[i].end_ms)) return i;
    return std::nullopt;
}

// in.result must not be null. The selection is written only by a click on a band or a point and
// otherwise keeps its value.
void show(Ui& ui, tessel_ui::Id id, const ChartInput& in, std::optional<history::HistorySelection>& selection) {
    const h::HistoryResult& r = *in.result;
    // With the least margin of 48 and the right margin of 12, the smallest width still leaves a
    // plot 60 px wide.
    const float width = std::max(120.0f, ui.available_width());
    const tessel_ui::Response area = ui.allocate({width, chart_height}, tessel_ui::Sense::Hover, "history-chart");
    const ValueRange range = plotted_range(read_range(r));
    const Ticks ticks = value_ticks(range);
    const float margin = left_margin(ui, ticks);
    const Plot plot{Rect{{area.rect.min.x + margin, area.rect.min.y + header_height},
                         {area.rect.max.x - right_margin, area.rect.max.y - times_height}},
                    time_span(r), range};
    const tessel_ui::Painter p = ui.painter();
    header(ui, p, Rect{{area.rect.min.x + 12, area.rect.min.y}, area.rect.max}, in);
    value_axis(ui, p, plot, ticks);
    time_axis(ui, p, plot);
    bands(p, plot, in, ui.colours(), selection);
    lines(p, plot, cached_lines(ui, id, r, range, plot.rect.size()), ui.colours().series_1);
    const Rect reach{{plot.rect.min.x, plot.rect.min.y - hover_reach}, {plot.rect.max.x, plot.rect.max.y + hover_reach}};
    const tessel_ui::Response pointed = ui.interact(reach, id.value(), tessel_ui::Sense::Click);
    const auto at = tessel_ui::pointer_position();
    if (pointed.hovered && at) hover(ui, plot, in, *at, pointed.clicked, selection);
}

namespace {

// Least width between the two paddings: 124 + 2 * 8 gives the box its minimum of 140.
constexpr float least_inner = 124;
constexpr float pad = 8;
constexpr float gap = 10;
constexpr float height = 44;
constexpr float offset = 12;

tessel_ui::GalleyRef laid(tessel_ui::Fonts& fonts, std::string_view text, FontId font, tessel_ui::Colour colour) {
    return tessel_ui::widgets::one_line(fonts, text, font, colour, std::numeric_limits<float>::infinity());
}

}  // namespace

tessel_ui::Rect tip_box(float row_1_width, float row_2_width, ImVec2 pointer, const tessel_ui::Rect& clip) {
    const float width = std::max({least_inner, row_1_width, row_2_width}) + 2 * pad;
    float left = pointer.x + offset;
    // With the pointer at 500, a box 140 wide and the clip ending at 600, the right side would
    // reach 652, so the box goes from 348 to 488 instead.
    if (left + width > clip.max.x) left = pointer.x - offset - width;
    return tessel_ui::Rect{{left, pointer.y}, {left + width, pointer.y + height}};
}

tessel_ui::Rect hover_tip(const tessel_ui::Painter& painter, const TipTexts& t, const tessel_ui::theme::Colours& c,
                          ImVec2 pointer, const tessel_ui::Rect& clip) {
    tessel_ui::Fonts& fonts = painter.fonts();
    const auto c1 = laid(fonts, t.caption_1, FontId::monospace(11), c.text_muted);
    const auto v1 = laid(fonts, t.value_1, FontId::monospace(11), c.text);
    const auto c2 = laid(fonts, t.caption_2, FontId::proportional(11), c.text_secondary);
    const auto v2 = laid(fonts, t.value_2, FontId::monospace(11), c.text);
    // The gap counts only when there is a value to set apart, so a lone caption does not widen the
    // box.
    const float row_1 = c1->size.x + (t.value_1.empty() ? 0 : gap + v1->size.x);
    const float row_2 = c2->size.x + (t.value_2.empty() ? 0 : gap + v2->size.x);
    const tessel_ui::Rect box = tip_box(row_1, row_2, pointer, clip);
    tessel_ui::Shadow shadow = c.shadow;
    // The sum is computed as an int and capped before narrowing; a blur of 252 would otherwise
    // wrap round to 2.
    shadow.blur = static_cast<std::uint8_t>(std::min(255, shadow.blur + 6));
    painter.shadow(box, 6, shadow);
    painter.rect(box, 6, c.dark ? tessel_ui::Colour::argb(0xff2b2d30) : tessel_ui::Colour::argb(0xffffffff),
                 tessel_ui::Stroke{1, c.border});
    // Centre is the distance from the box's top to the middle of the row. Each text is centred by
    // its own height, so a caption and a value in different fonts still line up.
    const auto row = [&](const tessel_ui::GalleyRef& caption, const tessel_ui::GalleyRef& value, float centre,
                         tessel_ui::Colour caption_colour, tessel_ui::Colour value_colour) {
        painter.galley({box.min.x + pad, box.min.y + centre - caption->size.y / 2}, *caption, caption_colour);
        painter.galley({box.max.x - pad - value->size.x, box.min.y + centre - value->size.y / 2}, *value, value_colour);
    };
    row(c1, v1, 14, c.text_muted, c.text);
    row(c2, v2, 30, c.text_secondary, c.text);
    return box;
}

}  // namespace opc_ui::history::chart
