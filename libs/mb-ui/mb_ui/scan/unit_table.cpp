/*
 * Draws the rows of a unit scan as a grid and reports which button was clicked. unit_table hands
 * the grid a callback that picks the cell's text by column, and the reply, guess and action
 * columns go through helpers that share one scratch string or the click record. exception_of,
 * offers_add and the reply text all take row.answered into account, so a gateway miss is treated
 * as silence throughout, although it is stored as an exception. Nothing is changed here: the
 * caller acts on the returned clicks.
 */
#include <mb_ui/scan/unit_table.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <fmt/format.h>

#include <array>
#include <variant>

namespace mb_ui::scan {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
namespace grid = tessel_ui::widgets::rich_grid;
using mb_engine::scanner::UnitFinding;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// The values index the columns array below and are compared with cell.column, so both lists must
// keep the same order.
enum Column : std::size_t { Unit, Reply, Latency, Holding, Guess, Actions };

const std::array<w::GridColumn, 6> columns{{{"unit", std::nullopt, 60, true, false},
                                            {"reply", std::nullopt, 230, false, false},
                                            {"latency", std::nullopt, 88, true, false},
                                            {"holding 0", std::nullopt, 100, false, false},
                                            {"map guess", std::nullopt, 380, false, true},
                                            {"", std::nullopt, 150, false, false}}};

constexpr FontId mono = FontId::monospace(12.5f);
constexpr FontId prop = FontId::proportional(12);

// A unit that answered with an exception, or none.
const UnitFinding::Exception* exception_of(const UnitRow& row) {
    // A gateway's 0A or 0B is also stored as an Exception; testing answered first keeps it from
    // being shown as one.
    return row.answered ? std::get_if<UnitFinding::Exception>(&row.finding.answer) : nullptr;
}

void reply_cell(Ui& body, const grid::CellContext& cell, const UnitRow& row, bool counted, std::string& text) {
    const auto& c = body.colours();
    text = reply_text(row, counted);
    // Silence is tested before the exception, because exception_of also returns null for an
    // unanswered row and the last branch would then mark it as ok. A counted exception gets the
    // good colour, an uncounted one the warning colour.
    if (!row.answered) grid::icon_cell(cell, body.fonts(), icons::timer, c.bad, text, c.text);
    else if (exception_of(row)) grid::icon_cell(cell, body.fonts(), icons::alert_triangle, counted ? c.good : c.warn, text, c.text);
    else grid::icon_cell(cell, body.fonts(), icons::check_circle_2, c.good, text, c.text);
}

void guess_cell(Ui& body, const grid::CellContext& cell, const UnitRow& row, std::string& text) {
    const auto& c = body.colours();
    // A configured device takes precedence, and a name that is set but empty still counts as
    // configured. "unknown" remains for an unconfigured unit that no map fitted.
    if (row.device) {
        text = fmt::format("{} \u00b7 configured", *row.device);
        grid::cell_text(cell, body.fonts(), text, prop, c.text_secondary);
    } else if (row.guess) {
        TextJob job = TextJob::single(row.guess->file + "?", TextFormat::simple(prop, c.code_keyword));
        job.append(row.guess->note, 6, TextFormat::simple(prop, c.text_muted));
        grid::cell_job(cell, body.fonts(), std::move(job));
    } else {
        grid::cell_text(cell, body.fonts(), "unknown", mono, c.text_muted);
    }
}

// A toolkit button in a cell, 8 in from both edges and centred on the row; its id comes from its
// label inside the row's own scope.
tessel_ui::Response cell_button(Ui& body, const grid::CellContext& cell, const w::ButtonSpec& spec) {
    // The button is 24 high, so 12 above the centre is its top; rounding keeps its edges on whole
    // points. In the 150-wide actions column, the 8 on either side leaves it 134.
    const float top = std::round(cell.rect.centre().y - 12);
    const Rect area({cell.rect.min.x + 8, top}, {cell.rect.max.x - 8, top + 24});
    tessel_ui::Response out;
    body.child(area, cell.id.value(), [&](Ui& inner) { out = w::button(inner, spec); });
    return out;
}

void actions_cell(Ui& body, const grid::CellContext& cell, const UnitRow& row, bool counted, TableClicks& clicks) {
    w::ButtonSpec spec;
    spec.small = true;
    // A configured unit can be opened even when it did not answer; offers_add is consulted just
    // for the others.
    if (row.device) {
        spec.label = "Open";
        spec.kind = w::ButtonKind::Quiet;
        if (cell_button(body, cell, spec).clicked_or_activated()) clicks.open = row.finding.unit;
        return;
    }
    if (!offers_add(row, counted)) return;
    spec.label = "Add as device";
    spec.icon = icons::plus;
    spec.icon_size = 14;
    // Without a guess the file name is empty, which tells the receiver that no map was suggested.
    if (cell_button(body, cell, spec).clicked_or_activated())
        clicks.add = std::pair(row.finding.unit, row.guess ? row.guess->file : std::string());
}

}  // namespace

std::string reply_text(const UnitRow& row, bool exception_counts) {
    if (!row.answered) return "timeout";
    // The code is printed in decimal with at least two digits, so code 2 reads "exception 02".
    if (const auto* ex = exception_of(row))
        return fmt::format("exception {:02} {}", ex->code, exception_counts ? "\u2192 present" : "\u00b7 not counted");
    return "ok";
}

bool offers_add(const UnitRow& row, bool exception_counts) {
    // A unit that answered exception 02 can be added when the shown scan counts exceptions, and
    // not otherwise; a timeout never qualifies.
    return !row.device && row.answered && (!exception_of(row) || exception_counts);
}

TableClicks unit_table(Ui& ui, std::string_view connection, const TableInput& input) {
    TableClicks clicks;
    // One buffer serves the cells in turn, and each branch that uses it overwrites it first.
    std::string text;
    // The connection is part of the id, so two connections' tables do not share their scroll
    // position.
    const auto id = tessel_ui::Id::global("scan-units").with(connection);
    grid::show(ui, id, id.with("scroll"), columns, input.rows.size(), std::nullopt, std::nullopt, nullptr,
               [&](Ui& body, const grid::CellContext& cell) {
                   if (cell.row >= input.rows.size()) return;
                   const UnitRow& row = input.rows[cell.row];
                   const auto& c = body.colours();
                   // Null for silence and for exceptions alike, so the holding column shows a dash
                   // for both, as it does for a normal reply that carries no register value.
                   const auto* value = row.answered ? std::get_if<UnitFinding::Value>(&row.finding.answer) : nullptr;
                   switch (cell.column) {
                       case Unit:
                           text = fmt::format("{}", row.finding.unit);
                           grid::cell_text(cell, body.fonts(), text, mono, c.code_number);
                           break;
                       case Reply: reply_cell(body, cell, row, input.exception_counts, text); break;
                       case Latency:
                           // Microseconds are rounded to the nearest millisecond: 12,499 gives 12
                           // and 12,500 gives 13. Widening to 64 bits first keeps the added 500
                           // from overflowing a large 32-bit time.
                           text = fmt::format("{} ms", row.answered ? (std::uint64_t{row.finding.round_trip_us} + 500) / 1000
                                                                    : std::uint64_t{input.timeout_ms});
                           grid::cell_text(cell, body.fonts(), text, mono, c.code_number);
                           break;
                       case Holding:
                           if (value && value->register0) {
                               text = fmt::format("0x{:04X}", *value->register0);
                               grid::cell_text(cell, body.fonts(), text, mono, c.code_number);
                           } else {
                               grid::cell_text(cell, body.fonts(), "\u2014", mono, c.text_muted);
                           }
                           break;
                       case Guess: guess_cell(body, cell, row, text); break;
                       case Actions: actions_cell(body, cell, row, input.exception_counts, clicks); break;
                       default: break;
                   }
               });
    return clicks;
}

}  // namespace mb_ui::scan
