// The recent watch lists as the explorer and the watch-list menus offer them.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/settings_recent_watch.hpp>

#include <string_view>
#include <vector>

namespace opc_ui::live {

// The row of one list read from `path`: its file name (the whole path when the last part is not an
// ordinary name), the subscription name as title and the number of entries.
WatchListRow watch_list_row(std::string_view path, const opc_core::watchlist::yaml::LoadedWatchList& loaded);

// One row per recent path that has a list read, in the recent order.
std::vector<WatchListRow> recent_watch_rows(const RecentWatchLists& lists);

// The recent lists changed (or were loaded at start-up): the live link's rows are built again and
// the next refresh rebuilds the snapshot with them.
void show_recent_watch(LiveLink& live, const RecentWatchLists& lists);

}  // namespace opc_ui::live
