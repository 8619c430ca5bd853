/*
 * Turns the value series of a saved recording into what the Values tab draws. Filtering gives back
 * positions rather than copies, so a caller can look the chosen series up in the same list. The
 * column list and the row cells are two arrays that belong together index by index. The inspector
 * lists one series' fields and, when it has numeric samples, passes them through the hold-last
 * resampling before charting them. Nothing is kept between calls apart from the constant column
 * list.
 */
#include <mqtt_ui/recordings/series.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/chart.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mqtt_ui::recordings {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using packets::RowCell;

constexpr FontId mono = FontId::monospace(12.5f);
constexpr FontId mono12 = FontId::monospace(12);
constexpr FontId prop12 = FontId::proportional(12);

// Folds only the ASCII letters A to Z. Other bytes, such as those of UTF-8 sequences, pass through
// unchanged, so "Temp/Ä" becomes "temp/Ä".
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

RowCell plain(std::string text, FontId font, tessel_ui::Colour colour) {
    RowCell cell;
    cell.spans.push_back({std::move(text), font, colour});
    return cell;
}

}  // namespace

std::vector<std::size_t> series_filter(const std::vector<Series>& series, std::string_view filter) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Series& s = series[i];
        // Only the series' side is lower-cased here, so a filter holding a capital A to Z matches
        // nothing. The empty filter is tested first, which spares the two copies per series.
        if (filter.empty() || lower(s.topic).find(filter) != std::string::npos || lower(s.metric).find(filter) != std::string::npos)
            out.push_back(i);
    }
    return out;
}

// Built once, on the first call, so the returned reference stays valid. The order is shared with
// series_cells: moving a column here means moving the cell with the same index there.
const std::array<tessel_ui::widgets::GridColumn, 7>& series_columns() {
    static const std::array<tessel_ui::widgets::GridColumn, 7> columns{{
        {"topic", std::nullopt, 240, false, true},
        {"metric", std::nullopt, 160, false, false},
        {"type", std::nullopt, 70, false, false},
        {"values", std::nullopt, 64, true, false},
        {"last", std::nullopt, 110, true, false},
        {"min", std::nullopt, 70, true, false},
        {"max", std::nullopt, 70, true, false},
    }};
    return columns;
}

std::array<RowCell, 7> series_cells(const Series& s, const tessel_ui::theme::Colours& c) {
    std::array<RowCell, 7> cells;
    cells[0] = packets::topic_cell(s.topic, c);
    cells[1] = plain(s.metric, mono, c.text);
    cells[2] = plain(s.value_type, mono, c.text_muted);
    cells[3] = plain(hvx_core::thousands::grouped(s.rows), mono, c.text_secondary);
    // A series without a minimum or maximum gets an empty cell rather than a 0, which would read
    // as a measured value.
    cells[4] = plain(s.last_value, mono, c.text);
    cells[5] = plain(s.min ? views::format_float(*s.min, false) : std::string(), mono, c.text_muted);
    cells[6] = plain(s.max ? views::format_float(*s.max, false) : std::string(), mono, c.text_muted);
    return cells;
}

// Example: the points (0 ms, 1), (1000 ms, 2) and (4000 ms, 5) give three samples at 0, 2000 and
// 4000 ms with the values 1, 2 and 5, and a step of 2 s. The points must be in time order, because
// the pass never goes back.
Resampled hold_last(std::span<const std::pair<std::int64_t, double>> points) {
    Resampled out;
    if (points.empty()) return out;
    // The lower bound of 2 keeps l at 1 or more, so a single point does not divide by zero below;
    // it becomes two equal samples.
    const std::size_t n = std::clamp<std::size_t>(points.size(), 2, max_chart_samples);
    const std::int64_t l = static_cast<std::int64_t>(n - 1);
    const std::int64_t t0 = points.front().first;
    // A last point earlier than the first would give a negative span; it counts as 0, so all
    // targets fall on t0.
    const std::int64_t span = std::max<std::int64_t>(points.back().first - t0, 0);
    out.samples.reserve(n);
    double current = points.front().second;
    std::size_t next = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(n); ++i) {
        // Multiplying before dividing keeps the rounding from adding up: at i = l the target is
        // exactly t0 + span, so the last sample takes in the last point. When several points fall
        // between two targets, the loop runs over them and the latest one wins.
        const std::int64_t target = t0 + (i * span) / l;
        while (next < points.size() && points[next].first <= target) current = points[next++].second;
        out.samples.push_back(static_cast<float>(current));
    }
    // The span is in milliseconds and covers l intervals, not n: 10000 ms with 11 samples is 1 s.
    // The floor of 0.001 keeps the step above zero when all points share one time.
    out.step_s = std::max(static_cast<float>(static_cast<double>(span) / 1000.0 / static_cast<double>(l)), 0.001f);
    // Written as a negated equality so that a NaN, which equals nothing, also counts as not whole.
    out.decimals = std::any_of(out.samples.begin(), out.samples.end(), [](float v) { return !(v == std::trunc(v)); }) ? 1 : 0;
    return out;
}

void series_inspector(Ui& ui, const Series& s) {
    const auto& c = ui.colours();
    constexpr float caption = 150;
    ui.set_spacing({0, 0});
    ui.add_space(4);
    views::field_row(ui, "Topic", TextJob::single(s.topic, TextFormat::simple(mono12, c.text)), caption);
    if (!s.metric.empty()) views::field_row(ui, "Metric", TextJob::single(s.metric, TextFormat::simple(mono12, c.text)), caption);
    views::field_row(ui, "Type", TextJob::single(s.value_type, TextFormat::simple(mono12, c.text_secondary)), caption);
    views::field_row(ui, "Last", TextJob::single(s.last_value, TextFormat::simple(mono12, c.text)), caption);
    if (!s.samples.empty()) {
        TextJob from = TextJob::single(views::format_time_ms(s.samples.front().first), TextFormat::simple(mono12, c.text_secondary));
        from.append(" to ", 0, TextFormat::simple(prop12, c.text_muted));
        from.append(views::format_time_ms(s.samples.back().first), 0, TextFormat::simple(mono12, c.text_secondary));
        views::field_row(ui, "From", std::move(from), caption);
    }
    // Both ends are needed for a range; with only one of them the row is left out.
    if (s.min && s.max) {
        TextJob range = TextJob::single(views::format_float(*s.min, false), TextFormat::simple(mono12, c.text));
        range.append(" to ", 0, TextFormat::simple(prop12, c.text_muted));
        range.append(views::format_float(*s.max, false), 0, TextFormat::simple(mono12, c.text));
        views::field_row(ui, "Range", std::move(range), caption);
    }
    ui.add_space(8);
    if (!s.samples.empty()) {
        const Resampled r = hold_last(s.samples);
        // The chart gets a span over this local, so it has to stay in scope until show has
        // returned. A series without a metric is labelled "value".
        const tessel_ui::widgets::chart::Series line{std::nullopt, s.metric.empty() ? std::string_view("value") : std::string_view(s.metric),
                                                     r.samples, "", c.dark ? tessel_ui::Colour::rgb(0x3987e5) : tessel_ui::Colour::rgb(0x2a78d6)};
        tessel_ui::widgets::chart::Chart chart;
        chart.decimals = r.decimals;
        // Built from topic and metric and not from a list position, so filtering the list does not
        // change it.
        chart.id = ui.make_id(fmt::format("mq-rec-chart/{}/{}", s.topic, s.metric));
        chart.series = std::span(&line, 1);
        chart.interval = r.step_s;
        chart.height = 140;
        chart.legend = true;
        chart.fill = false;
        ui.horizontal([&](Ui& row) {
            row.add_space(12);
            row.vertical([&](Ui& col) {
                tessel_ui::widgets::chart::show(col, chart);
                col.add_space(8);
            });
        });
        // The count is of the resampled points: a series of 5000 reads 600 here, and a single
        // point reads 2.
        views::paragraph(ui, TextJob::single(fmt::format("the whole recording · {} points · the last value of each slice", r.samples.size()),
                                             TextFormat::simple(prop12, c.text_muted)));
    } else {
        views::icon_note(ui, tessel_ui::icons::line_chart,
                         TextJob::single("Its values are not numbers: nothing to chart.", TextFormat::simple(prop12, c.text_secondary)), false);
    }
    ui.add_space(16);
}

}  // namespace mqtt_ui::recordings
