// How the history table and inspector write a point's value and colour a value or a StatusCode, so
// both say the same of one point.
//
// How long a stretch of history lasts, as the history table, chart and notices write it: "42 s",
// "7.5 min", "2 h 5 min".
#pragma once

#include <opc_ui/history/series.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <string>

namespace opc_ui::history {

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
