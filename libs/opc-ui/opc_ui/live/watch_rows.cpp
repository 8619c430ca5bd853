/*
 * Turns the recent watch lists into menu rows and hands them to the live link. show_recent_watch
 * replaces all rows at once and then raises the revision, so a change is not published row by row.
 */
#include <opc_ui/live/watch_rows.hpp>

#include <opc_ui/live/text.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::live {

WatchListRow watch_list_row(std::string_view path, const opc_core::watchlist::yaml::LoadedWatchList& loaded) {
    // The row's count is 32 bits wide; a larger size is capped, since the cast alone would wrap it
    // to a small number.
    const auto count = std::min<std::size_t>(loaded.list.items.size(), std::numeric_limits<std::uint32_t>::max());
    return WatchListRow{std::string(path), path_file_name(path), loaded.list.subscription_name,
                        static_cast<std::uint32_t>(count)};
}

std::vector<WatchListRow> recent_watch_rows(const RecentWatchLists& lists) {
    std::vector<WatchListRow> rows;
    // Walking `list` rather than `loaded` keeps the recent order, and a path without a loaded
    // entry is skipped.
    for (const auto& path : lists.list)
        if (const auto found = lists.loaded.find(path); found != lists.loaded.end())
            rows.push_back(watch_list_row(path, found->second));
    return rows;
}

void show_recent_watch(LiveLink& live, const RecentWatchLists& lists) {
    live.watch_rows = recent_watch_rows(lists);
    ++live.ui_revision;
}

}  // namespace opc_ui::live
