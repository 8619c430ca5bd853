// The history reads of one frame: queries the pages asked for go out, the answer to the request in
// flight comes in as a page of points, and continuation points nobody will page on are given back
// to the server. Nothing waits: an answer that has not come is looked for again next frame, until
// the session goes or the time limit passes, and then the page says why it stopped.
#pragma once

#include <opc_ui/history/store.hpp>
#include <opc_ui/live/live_link.hpp>

#include <chrono>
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

}  // namespace opc_ui::history
