/*
 * Keeps the recent paths and their parsed lists in step and turns them into rows for the live
 * link. Loading at start-up feeds each file through the same function that records a single list,
 * so order, limit and uniqueness are enforced in one place.
 */
#include <opc_ui/watch_list/recent.hpp>

#include <opc_ui/live/text.hpp>

#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <iterator>
#include <limits>

namespace opc_ui::watch_list {

void remember_recent_watch(RecentWatchLists& lists, const std::filesystem::path& path,
                           opc_core::watchlist::yaml::LoadedWatchList loaded) {
    std::string key = hvx_core::utf8::lossy(path.native());
    std::erase(lists.list, key);
    // The key is copied here because the map below still needs it. It goes in before the trim, so
    // the newest path is never the one cut off.
    lists.list.insert(lists.list.begin(), key);
    if (lists.list.size() > recent_watch_limit) lists.list.resize(recent_watch_limit);
    lists.loaded.insert_or_assign(std::move(key), std::move(loaded));
    std::erase_if(lists.loaded, [&](const auto& entry) {
        return std::find(lists.list.begin(), lists.list.end(), entry.first) == lists.list.end();
    });
}

RecentWatchLists load_recent_watch(const std::vector<std::string>& paths) {
    RecentWatchLists lists;
    // Each call puts its path first, so for A, B, C the order C, B, A leaves A in front. A file
    // that fails to parse takes up no place among the eight.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        auto loaded = opc_core::watchlist::yaml::parse_watch_list(*path);
        if (loaded) remember_recent_watch(lists, *path, std::move(*loaded));
    }
    return lists;
}

live::WatchListRow watch_list_row(std::string_view path, const opc_core::watchlist::yaml::LoadedWatchList& loaded) {
    // Clamped first, so the cast to 32 bits cannot wrap.
    const auto count = std::min<std::size_t>(loaded.list.items.size(), std::numeric_limits<std::uint32_t>::max());
    return live::WatchListRow{std::string(path), live::path_file_name(path), loaded.list.subscription_name,
                              static_cast<std::uint32_t>(count)};
}

std::vector<live::WatchListRow> recent_watch_rows(const RecentWatchLists& lists) {
    std::vector<live::WatchListRow> rows;
    for (const auto& path : lists.list)
        if (const auto found = lists.loaded.find(path); found != lists.loaded.end())
            rows.push_back(watch_list_row(path, found->second));
    return rows;
}

void show_recent_watch(live::LiveLink& live, const RecentWatchLists& lists) {
    live.watch_rows = recent_watch_rows(lists);
    ++live.ui_revision;
}

}  // namespace opc_ui::watch_list
