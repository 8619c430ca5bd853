// The watch lists used most recently: their paths, newest first and at most eight, and the list
// read from each. Opening or saving a watch list puts it first; the settings keep the paths, and
// the explorer and the watch-list menus offer them as rows.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/watchlist/yaml.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace opc_ui::watch_list {

struct RecentWatchLists {
    std::vector<std::string> list;  // newest first, no two equal
    std::unordered_map<std::string, opc_core::watchlist::yaml::LoadedWatchList> loaded;  // exactly the list's paths
};

inline constexpr std::size_t recent_watch_limit = 8;

// Puts the path (its bytes that are not UTF-8 replaced by U+FFFD) first, once, keeps the eight
// newest, stores `loaded` under it and forgets the lists of paths that fell off. The caller then
// hands the list to the settings saver (`Saver::note_recent_watch`).
void remember_recent_watch(RecentWatchLists& lists, const std::filesystem::path& path,
                           opc_core::watchlist::yaml::LoadedWatchList loaded);

// The recent lists at start-up from the settings' paths (newest first): each file is read and
// remembered, oldest first, so the order stays the settings'; a file that cannot be read or parsed
// is left out without a word.
RecentWatchLists load_recent_watch(const std::vector<std::string>& paths);

// The row of one list read from `path`: its file name (the whole path when the last part is not an
// ordinary name), the subscription name as title and the number of entries.
live::WatchListRow watch_list_row(std::string_view path, const opc_core::watchlist::yaml::LoadedWatchList& loaded);

// One row per recent path that has a list read, in the recent order.
std::vector<live::WatchListRow> recent_watch_rows(const RecentWatchLists& lists);

// The recent lists changed (or were loaded at start-up): the live link's rows are built again and
// the next refresh rebuilds the snapshot with them.
void show_recent_watch(live::LiveLink& live, const RecentWatchLists& lists);

}  // namespace opc_ui::watch_list
