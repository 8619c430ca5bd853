/*
 * Looks up, by linear scan or map key, a loaded list, the subscription tied to its file and the
 * connected server to open it on. The results hold pointers and views into the arguments, so they
 * must not outlive them.
 */
#include <opc_ui/watch_list/doc.hpp>

namespace opc_ui::watch_list {

std::optional<WatchDoc> find_watch_doc(const RecentWatchLists& lists, const Summaries& summaries,
                                       std::string_view path) {
    const auto loaded = lists.loaded.find(std::string(path));
    if (loaded == lists.loaded.end()) return std::nullopt;
    const auto summary = summaries.find(loaded->first);
    // The path views the map's own key, not the caller's argument, so it lasts as long as the
    // loaded entry.
    return WatchDoc{loaded->first, loaded->second.text, &loaded->second.list, {},
                    summary == summaries.end() ? nullptr : &summary->second};
}

std::optional<LinkedSubscription> linked_subscription(const live::Snapshot& snapshot, const WatchLinks& links,
                                                      std::string_view path) {
    for (const live::ConnSnapshot& conn : snapshot.connections)
        for (const items::SubscriptionRow& sub : conn.subscriptions) {
            if (sub.is_events != 0) continue;
            const auto link = links.find({conn.id, sub.sub_id});
            if (link != links.end() && link->second == path) return LinkedSubscription{&conn, &sub};
        }
    return std::nullopt;
}

const live::ConnSnapshot* watch_target(const live::Snapshot& snapshot, const state::ViewKey* active) {
    const std::string* id = active ? active->connection() : nullptr;
    // A missing key, a view without a connection, an unknown id and a dropped session all fall
    // through to the scan.
    if (const live::ConnSnapshot* row = id ? snapshot.connection(*id) : nullptr; row && row->is_connected) return row;
    for (const live::ConnSnapshot& row : snapshot.connections)
        if (row.is_connected) return &row;
    return nullptr;
}

}  // namespace opc_ui::watch_list
