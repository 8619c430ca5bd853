/*
 * Shows a read as a grid of three columns, one row per point or gap, and turns points, statuses
 * and time spans into text and colour. For a cell the grid calls back with a row number; the row
 * leads to a line, the line holds an index into the read's points or bands, and that entry is
 * written by the cell function of its kind. The selection keeps such an index rather than a row
 * number, so it is translated to a row before drawing and back from the clicked row afterwards.
 * `TableInput::result` must be set.
 */
#include <opc_ui/history/table.hpp>

#include <opc_ui/history/view.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/thousands.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui/font_id.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace opc_ui::history {
namespace {

using opc_core::codec::text::unix_ms_of_ticks;
namespace grid = tessel_ui::widgets::rich_grid;
namespace h = opc_ui::history;
using tessel_ui::FontId;

constexpr FontId table_font = FontId::monospace(12.5f);
constexpr FontId gap_font = FontId::proportional(12);
constexpr std::int64_t day_ms = 86'400'000;

// Rounds down rather than towards zero, so that times before 1970 get days of their own: -1 gives
// day -1, where a plain division would give 0 and join it to 1 January 1970.
std::int64_t day_of(std::int64_t ms) { return ms >= 0 ? ms / day_ms : (ms - day_ms + 1) / day_ms; }

std::int64_t unix_ms_of(opc_core::DateTime t) { return unix_ms_of_ticks(t.ticks); }

void point_cell(const grid::CellContext& cell, tessel_ui::Fonts& fonts, const h::HistoryPoint& p, const TableInput& in,
                const tessel_ui::theme::Colours& c) {
    // Column numbers follow the order in `table_columns`; the last branch is the status.
    if (cell.column == 0) {
        grid::cell_text(cell, fonts, in.same_day ? views::format_clock_ms(p.time_ms) : views::format_date_time_ms(p.time_ms), table_font,
                        c.text_secondary);
    } else if (cell.column == 1) {
        grid::cell_text(cell, fonts, sample_value_text(p, in.decimals, in.whole), table_font, sample_value_colour(p, c));
    } else {
        grid::cell_text(cell, fonts, opc_core::codec::text::fmt_status_code(p.status), table_font, status_colour(p.status, c));
    }
}

void gap_cell(const grid::CellContext& cell, tessel_ui::Fonts& fonts, const h::HistoryBand& gap, const TableInput& in,
              const tessel_ui::theme::Colours& c) {
    // The end comes first, as rows run from newest to oldest. With dates only the end is written,
    // and the length in the last column tells how far back the gap reaches.
    if (cell.column == 0) {
        if (in.same_day)
            grid::two_tone_cell(cell, fonts, views::format_clock(gap.end_ms), c.text_secondary,
                                fmt::format(" … {}", views::format_clock(gap.start_ms)), c.text_muted, table_font);
        else
            grid::cell_text(cell, fonts, views::format_date_time(gap.end_ms), table_font, c.text_secondary);
    } else if (cell.column == 1) {
        grid::cell_text(cell, fonts, "no data", table_font, c.text_muted);
    } else {
        grid::cell_text(cell, fonts, fmt::format("gap · nothing stored for {}", format_span(gap.end_ms - gap.start_ms)),
                        gap_font, c.warn);
    }
}

}  // namespace

bool processed(const h::HistoryResult& result) {
    return std::holds_alternative<opc_engine::engine::ProcessedDetails>(result.details);
}

bool same_utc_day(const h::HistoryResult& result) {
    // Both kinds of details have a start and an end, which is what lets one lambda serve either.
    const auto [start, end] =
        std::visit([](const auto& d) { return std::pair{unix_ms_of(d.start), unix_ms_of(d.end)}; }, result.details);
    const auto in_day = [day = day_of(start)](std::int64_t ms) { return day_of(ms) == day; };
    // Bounding values keep their own times, from before the range's start or after its end.
    const auto& points = result.points;
    // Points are in time order, so the first and last stand for those between. An end at midnight
    // belongs to the next day: a range from 0 to 86,400,000 ms touches days 0 and 1, so its times
    // keep their dates.
    return in_day(end) && (points.empty() || (in_day(points.front().time_ms) && in_day(points.back().time_ms)));
}

bool whole_values(const h::HistoryResult& result) {
    const auto* p = std::get_if<opc_engine::engine::ProcessedDetails>(&result.details);
    return p && p->aggregate == opc_engine::engine::Aggregate::Count;
}

std::vector<tessel_ui::widgets::GridColumn> table_columns(bool is_processed, bool same_day) {
    return {{is_processed ? "interval start" : "SourceTimestamp", std::nullopt, same_day ? 196.0f : 210.0f, false, false},
            {"value", std::nullopt, 120, false, false},
            {"status", std::nullopt, 260, false, true}};
}

std::optional<std::size_t> selected_row(const h::HistoryResult& result,
                                        const std::optional<history::HistorySelection>& selection) {
    if (!selection) return std::nullopt;
    // Searches the lines one by one each time the table is drawn. A selection kept from another
    // read finds no row when its index is not among these lines.
    for (std::size_t i = 0; i < result.lines.size(); ++i)
        if (selection_of_row(result.lines[i]) == *selection) return i;
    return std::nullopt;
}

history::HistorySelection selection_of_row(const h::HistoryLine& line) {
    using Kind = history::HistorySelection::Kind;
    // Points and bands are counted apart, so the kind has to go with the index: point 3 and band 3
    // are different rows.
    if (const auto* row = std::get_if<h::RowLine>(&line)) return {Kind::Point, row->point};
    return {Kind::Gap, std::get<h::GapLine>(line).band};
}

void grid_rows(tessel_ui::Ui& body, const grid::CellContext& cell, const TableInput& in) {
    const h::HistoryResult& r = *in.result;
    if (cell.row >= r.lines.size()) return;
    const auto& c = body.colours();
    const h::HistoryLine& line = r.lines[cell.row];
    if (const auto* row = std::get_if<h::RowLine>(&line)) {
        // An index outside the points or bands leaves the cell blank.
        if (row->point < r.points.size()) point_cell(cell, body.fonts(), r.points[row->point], in, c);
    } else if (const std::size_t band = std::get<h::GapLine>(line).band; band < r.shape.bands.size()) {
        gap_cell(cell, body.fonts(), r.shape.bands[band], in, c);
    }
}

tessel_ui::widgets::GridOutput history_table(tessel_ui::Ui& ui, tessel_ui::Id id, const TableInput& in,
                                             std::optional<history::HistorySelection>& selection) {
    const h::HistoryResult& r = *in.result;
    const auto columns = table_columns(processed(r), in.same_day);
    const auto out = grid::show(ui, id, id.with("scroll"), columns, r.lines.size(), selected_row(r, selection),
                                std::nullopt, nullptr,
                                [&](tessel_ui::Ui& body, const grid::CellContext& cell) { grid_rows(body, cell, in); });
    // The highlighted row was settled before the grid was drawn, so a click shows from the next
    // call on. Without a click on a row the selection stays as it was.
    if (out.clicked && *out.clicked < r.lines.size()) selection = selection_of_row(r.lines[*out.clicked]);
    return out;
}

namespace {

// An Int64 or UInt64 in all its digits, which the double beside it may not hold, written as
// `format_grouped` writes a number.
std::optional<std::string> exact_integer_text(const opc_ui::history::HistoryPoint& point, std::uint8_t decimals) {
    std::string text;
    if (const auto* u = std::get_if<std::uint64_t>(&point.wide)) {
        text = hvx_core::thousands::grouped(*u);
    } else if (const auto* i = std::get_if<std::int64_t>(&point.wide)) {
        text = hvx_core::thousands::grouped_signed(*i);
    } else {
        return std::nullopt;
    }
    // An integer is given zeros for its decimals, 5 with two becoming 5.00, without passing
    // through a double.
    if (decimals > 0) {
        text += '.';
        text.append(decimals, '0');
    }
    return text;
}

}  // namespace

std::string sample_value_text(const opc_ui::history::HistoryPoint& point, std::uint8_t decimals, bool whole) {
    if (point.numeric) {
        if (!std::isfinite(point.value)) return "NaN";
        // A Count read drops the decimals on both paths, so 12 is written 12 and not 12.00.
        if (auto exact = exact_integer_text(point, whole ? 0 : decimals)) return std::move(*exact);
        return views::format_grouped(point.value, whole ? 0 : decimals);
    }
    return point.text.empty() ? std::string("no data") : point.text;
}

tessel_ui::Colour sample_value_colour(const opc_ui::history::HistoryPoint& point, const tessel_ui::theme::Colours& c) {
    // Status outranks kind: a Bad number is drawn in the bad colour, not in the number colour.
    if (opc_core::is_bad(point.status)) return c.bad;
    if (opc_core::is_uncertain(point.status)) return c.warn;
    if (point.numeric) return c.code_number;
    return point.text.empty() ? c.text_muted : c.code_keyword;
}

tessel_ui::Colour status_colour(std::uint32_t status, const tessel_ui::theme::Colours& c) {
    if (opc_core::is_bad(status)) return c.bad;
    if (opc_core::is_uncertain(status)) return c.warn;
    if (!opc_core::codec::text::status_info_bits(status).empty()) return c.text_secondary;
    return c.text_muted;
}

namespace {

// Whole minutes, halves away from zero, saturating rather than overflowing.
std::int64_t whole_minutes(double minutes) {
    const double rounded = std::round(minutes);
    if (std::isnan(rounded)) return 0;
    if (rounded >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string format_span(std::int64_t ms) {
    const double s = static_cast<double>(ms < 0 ? 0 : ms) / 1000.0;
    if (s < 90) return fmt::format("{:.0f} s", s);
    if (s < 3600) {
        const double m = s / 60;
        // Close to a whole minute the decimal is dropped: 3,598 s is 59.97 minutes and reads 60
        // min, though it is still below the hour.
        if (std::abs(m - std::round(m)) < 0.05) return fmt::format("{:.0f} min", m);
        return fmt::format("{:.1f} min", m);
    }
    // Minutes are rounded before the hours are taken out, so 7,500 s is 125 minutes and reads 2 h
    // 5 min.
    const std::int64_t minutes = whole_minutes(s / 60);
    if (minutes % 60 == 0) return fmt::format("{} h", minutes / 60);
    return fmt::format("{} h {} min", minutes / 60, minutes % 60);
}

}  // namespace opc_ui::history
