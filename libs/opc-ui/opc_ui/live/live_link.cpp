/*
 * Holds the working parts of the live link: pruning the cache, reading the clocks, finding rows
 * and entries, taking over the engine and passing notices on. The finders search in stored order,
 * return the first match and give null when there is none. Their pointers lead into the vectors
 * searched, so they must not be kept across a change to those vectors.
 */
#include <opc_ui/live/live_link.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::live {

namespace {

template <class Map>
void keep_conns(Map& map, const std::set<opc_engine::ConnId>& seen) {
    std::erase_if(map, [&](const auto& entry) { return !seen.contains(entry.first); });
}

std::int64_t system_wall_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // The system clock's own range ends long before milliseconds overflow; before 1970 counts 0.
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

void LiveCache::keep_only(const std::set<opc_engine::ConnId>& seen) {
    // A connection's rows at a time: a rebuild passes here with every row kept.
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    for (auto it = item_rows.begin(); it != item_rows.end();) {
        const opc_engine::ConnId conn = it->first.first;
        // Keys sort by connection, then subscription, so this finds the first row of the next
        // connection. With keys (1,4), (1,9), (2,3), the step from (1,4) lands on (2,3).
        const auto end = item_rows.upper_bound({conn, opc_engine::SubId{most}});
        // Both branches continue at the next connection; erase returns the iterator after the
        // removed range, as the old one is no longer valid.
        it = seen.contains(conn) ? end : item_rows.erase(it, end);
    }
    keep_conns(index_stamps, seen);
    keep_conns(node_places, seen);
    keep_conns(node_indexes, seen);
    // Dropping a build also drops the receiver its index would arrive on.
    keep_conns(index_builds, seen);
    keep_conns(server_facts, seen);
    keep_conns(alarms, seen);
}

// A clock handed in is returned as it is; only the system clock is held at 0 or above.
std::int64_t LiveClock::wall() const { return wall_ms ? wall_ms() : system_wall_ms(); }

std::chrono::steady_clock::time_point LiveClock::steady() const {
    return steady_now ? steady_now() : std::chrono::steady_clock::now();
}

const LiveEntry* find_entry(const std::vector<LiveEntry>& entries, std::string_view id) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

// The cast only takes back the const that find_entry added; live_entries is not const in this
// overload.
LiveEntry* LiveLink::entry(std::string_view id) { return const_cast<LiveEntry*>(find_entry(live_entries, id)); }

const LiveEntry* LiveLink::entry(std::string_view id) const { return find_entry(live_entries, id); }

void attach_engine(LiveLink& live, opc_engine::engine::EngineHandle engine) {
    // Must come before the move below, which leaves `engine` without a state to rely on.
    live.shared = engine.shared();
    live.engine.emplace(std::move(engine));
}

void route_notices(std::vector<halvex::request::ShowToast>& plugin_notices, LiveLink& live, Requests& requests) {
    move_notices(plugin_notices, requests);
    move_notices(live.notices, requests);
    for (auto& entry : live.live_entries) move_notices(entry.notices, requests);
}

const ConnSnapshot* Snapshot::connection(std::string_view id) const {
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const auto& row) { return row.id == id; });
    return found == connections.end() ? nullptr : &*found;
}

const items::SubscriptionRow* subscription(const ConnSnapshot& row, opc_engine::SubId sub) {
    const auto found = std::find_if(row.subscriptions.begin(), row.subscriptions.end(),
                                    [&](const auto& s) { return s.sub_id == sub; });
    return found == row.subscriptions.end() ? nullptr : &*found;
}

const items::SnapshotItem* monitored_item(const ConnSnapshot& row, const opc_core::NodeId& node) {
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        // Event subscriptions are passed over. A node monitored by several others gives the item
        // of the first in row order.
        if (sub.is_events) continue;
        const auto found = std::find_if(sub.items.begin(), sub.items.end(),
                                        [&](const items::SnapshotItem& item) { return item->node == node; });
        if (found != sub.items.end()) return &*found;
    }
    return nullptr;
}

}  // namespace opc_ui::live
