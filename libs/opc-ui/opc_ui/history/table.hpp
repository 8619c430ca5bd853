// The history view's table: one row per point and per gap of a read, in the order the read's lines
// give (newest first, each gap under the point that ends it). Only the rows in view are drawn.
//
// How the history table and inspector write a point's value and colour a value or a StatusCode, so
// both say the same of one point.
//
// How long a stretch of history lasts, as the history table, chart and notices write it: "42 s",
// "7.5 min", "2 h 5 min".
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::history {

// What the rows need besides the read.
struct TableInput {
    const opc_ui::history::HistoryResult* result = nullptr;
    bool same_day = false;  // the read's range and points lie in one UTC day: times without dates
    bool whole = false;     // a processed Count read: values without decimals
    std::uint8_t decimals = 2;
};

bool processed(const opc_ui::history::HistoryResult& result);
// The read's range starts and ends on one UTC day, and its first and last points (which may be
// bounding values from outside the range) lie in that day too.
bool same_utc_day(const opc_ui::history::HistoryResult& result);
// A processed read with the Count aggregate: its values are whole.
bool whole_values(const opc_ui::history::HistoryResult& result);

// "interval start" or "SourceTimestamp", "value", "status"; the time column narrower when its
// times have no date.
std::vector<tessel_ui::widgets::GridColumn> table_columns(bool processed, bool same_day);

// The table row a selection stands for, none when the read has no such row.
std::optional<std::size_t> selected_row(const opc_ui::history::HistoryResult& result,
                                        const std::optional<history::HistorySelection>& selection);
// The selection a table row stands for.
history::HistorySelection selection_of_row(const opc_ui::history::HistoryLine& line);

// Draws one visible cell of the table (the rich grid's cell function).
void grid_rows(tessel_ui::Ui& body, const tessel_ui::widgets::rich_grid::CellContext& cell, const TableInput& in);

// The table with its header; a click selects the point or gap of the row.
tessel_ui::widgets::GridOutput history_table(tessel_ui::Ui& ui, tessel_ui::Id id, const TableInput& in,
                                             std::optional<history::HistorySelection>& selection);

// The texts and colours of a point.

// A finite number grouped with `decimals` (none for `whole`: a Count read), an Int64 or UInt64 with
// all its digits, "NaN" for a number that is not finite, a text as it is and "no data" for an
// empty one.
std::string sample_value_text(const opc_ui::history::HistoryPoint& point, std::uint8_t decimals, bool whole);

// Bad red, Uncertain amber, else a number in the number colour, a text in the keyword colour and
// nothing at all muted.
tessel_ui::Colour sample_value_colour(const opc_ui::history::HistoryPoint& point, const tessel_ui::theme::Colours& c);

// Bad red, Uncertain amber, Good with info bits secondary, plain Good muted.
tessel_ui::Colour status_colour(std::uint32_t status, const tessel_ui::theme::Colours& c);

// Below 90 s in whole seconds, below an hour in minutes (one decimal unless within 0.05 of a whole
// minute), else hours and whole minutes; a negative span is 0 s.
std::string format_span(std::int64_t ms);

}  // namespace opc_ui::history
