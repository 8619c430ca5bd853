// The history pages' share of the frame: pages closed since the last frame are forgotten (their
// continuation points given back), each page's reads and export move on, and the finished CSV
// writes become toasts. It runs after the snapshot is refreshed, so it sees the connections as the
// views do, and it never waits.
#pragma once

#include <opc_ui/history/csv_export.hpp>
#include <opc_ui/history/store.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/state/views.hpp>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::frame {

// The connections of the open history pages, in the order of the views.
std::vector<std::string> open_history_pages(const state::ViewsState& views);

// `now` is the frame's time: an answer that does not come is given up by it, never by waiting. The
// answer is when the next frame must run at the latest to give up a read in time.
std::optional<std::chrono::steady_clock::time_point> history_step(history::HistoryStore& store, const live::LiveLink& live, std::span<const std::string> open,
                  std::chrono::steady_clock::time_point now, const history::ExportHost& host);

}  // namespace opc_ui::frame
