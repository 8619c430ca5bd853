// The history reads of one frame: queries the pages asked for go out, the answer to the request in
// flight comes in as a page of points, and continuation points nobody will page on are given back
// to the server. Nothing waits: an answer that has not come is looked for again next frame, until
// the session goes or the time limit passes, and then the page says why it stopped.
//
// A page of history values as the history page shows it: each value as a point, the table's order
// (newest first, a gap line under the point that ends a gap) and the number of decimals that fits
// the range of the values.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/series.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/value.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::history {

inline constexpr std::string_view no_session = "There is no live session for this server.";
inline constexpr std::string_view session_gone = "The session ended before the server answered the history read.";

// Removes the forms of pages that were open and are no longer, first giving back their
// continuation points; a form whose page was never open stays.
void forget_closed_pages(HistoryStore& store, const live::LiveLink& live, std::span<const std::string> open,
                         std::chrono::steady_clock::time_point now);

// One connection's form: starts its query, gives back the continuation point the user is done
// with (paging stopped, or the page now shows another node), asks for its next page, and takes up
// the answer in flight.
void step_reads(history::HistoryForm& form, std::string_view profile, const live::LiveLink& live,
                std::chrono::steady_clock::time_point now, std::vector<SentRelease>& releases);

// When the first read in flight is given up if its answer has not come: the frame must run then
// even when nothing else happens. None while no read is in flight.
std::optional<std::chrono::steady_clock::time_point> give_up_time(const HistoryStore& store, const live::LiveLink& live);

// Lets go of the answers to releases that came, and stops looking for those that did not come in time.
void settle_releases(std::vector<SentRelease>& releases, const live::LiveLink& live,
                     std::chrono::steady_clock::time_point now);

// The point of one returned value, at its source time, else its server time; none without either.
std::optional<HistoryPoint> point_of(const opc_core::DataValue& value);

// Every point from the last to the first, each followed by a gap line when a gap band ends at its
// time (the last such band).
std::vector<HistoryLine> table_lines(std::span<const HistoryPoint> points, const HistoryShape& shape);

// 2 - floor(log10(max - min)) kept within 0 to 4; a flat series shows whole numbers as they are
// and others with 2 decimals, as does a series with nothing to draw.
std::uint8_t shape_decimals(const HistoryShape& shape);

// Adds the page's points to the result, takes its continuation point (the one before is used up:
// the server consumed it with this read) and rebuilds the shape, the table and the decimals.
void apply_page(HistoryResult& result, const opc_engine::engine::shared::HistoryPage& page);

}  // namespace opc_ui::history
