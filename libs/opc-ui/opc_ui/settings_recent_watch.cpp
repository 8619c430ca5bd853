/*
 * Keeps the recent watch lists as an ordered list of path keys plus a map of their loaded
 * contents, trimmed together so that no content stays without its key.
 */
#include <opc_ui/settings_recent_watch.hpp>

#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <iterator>

namespace opc_ui::settings {

void remember_recent_watch(RecentWatchLists& lists, const std::filesystem::path& path,
                           opc_core::watchlist::yaml::LoadedWatchList loaded) {
    std::string key = hvx_core::utf8::lossy(path.native());
    // Removing the key first prevents duplicates: opening b with [a, b] gives [b, a].
    std::erase(lists.list, key);
    lists.list.insert(lists.list.begin(), key);
    if (lists.list.size() > recent_watch_limit) lists.list.resize(recent_watch_limit);
    lists.loaded.insert_or_assign(std::move(key), std::move(loaded));
    std::erase_if(lists.loaded, [&](const auto& entry) {
        return std::find(lists.list.begin(), lists.list.end(), entry.first) == lists.list.end();
    });
}

RecentWatchLists load_recent_watch(const std::vector<std::string>& paths) {
    RecentWatchLists lists;
    // Runs from oldest to newest, since each call inserts at the front; a path that fails to parse
    // is left out.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        auto loaded = opc_core::watchlist::yaml::parse_watch_list(*path);
        if (loaded) remember_recent_watch(lists, *path, std::move(*loaded));
    }
    return lists;
}

}  // namespace opc_ui::settings
