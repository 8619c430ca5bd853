#include <opc_ui/live/live_link.hpp>

#include <opc_ui/address_space/node_indexer.hpp>
#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/simulator/bench_rows.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::live {

namespace shared = opc_engine::engine::shared;

namespace {

// A change of the store's generation moves the stamp by more than the engine's version and the
// window's revision could move it in the same span, so two states never meet on one stamp by chance.
constexpr std::uint64_t generation_weight = 1'000'003;

constexpr std::string_view bench_starting = "Starting the bench simulator...";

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
        const auto end = item_rows.upper_bound({conn, opc_engine::SubId{most}});
        it = seen.contains(conn) ? end : item_rows.erase(it, end);
    }
    keep_conns(index_stamps, seen);
    keep_conns(node_places, seen);
    keep_conns(node_indexes, seen);
    keep_conns(index_builds, seen);
    keep_conns(server_facts, seen);
    keep_conns(alarms, seen);
}

std::int64_t LiveClock::wall() const { return wall_ms ? wall_ms() : system_wall_ms(); }

std::chrono::steady_clock::time_point LiveClock::steady() const {
    return steady_now ? steady_now() : std::chrono::steady_clock::now();
}

LiveEntry* LiveLink::entry(std::string_view id) {
    const auto found = std::find_if(live_entries.begin(), live_entries.end(), [&](const auto& e) { return e.id == id; });
    return found == live_entries.end() ? nullptr : &*found;
}

const LiveEntry* LiveLink::entry(std::string_view id) const { return const_cast<LiveLink&>(*this).entry(id); }

void attach_engine(LiveLink& live, opc_engine::engine::EngineHandle engine) {
    live.shared = engine.shared();
    live.engine.emplace(std::move(engine));
}

std::uint64_t change_stamp(const LiveLink& live) {
    const std::uint64_t version =
        live.shared ? live.shared->read([](const shared::State& state) { return state.version; }) : 0;
    return version + live.ui_revision + live.store.generation * generation_weight;
}

std::optional<std::string> snapshot_banner(const LiveLink& live) {
    if (live.start_error) return live.start_error;
    if (live.store.warning) return live.store.warning;
    // Only while the bench's one start-up report is still to come: once it is up it has a row of its own.
    if (live.live_entries.empty() && live.bench_expected && !live.bench_url && live.store.profiles.empty())
        return std::string(bench_starting);
    return std::nullopt;
}

void refresh_snapshot(LiveLink& live, SnapshotState& state) {
    if (address_space::take_node_indexes(live.cache)) ++live.ui_revision;
    const std::uint64_t stamp = change_stamp(live);
    if (state.snapshot_stamp == stamp) return;

    Snapshot next;
    if (!live.shared) {
        next.banner = snapshot_banner(live);
    } else {
        // One consistent picture: the read lock is held for the whole build.
        next = live.shared->read([&](const shared::State& engine) {
            std::optional<std::vector<BenchSignal>> signals;
            if (live.attached_control) {
                signals.emplace();
                if (live.simulator_shown) *signals = simulator::bench_signal_rows(*live.attached_control);
            }
            for (const auto& entry : live.live_entries)
                if (const auto* record = engine.connection(entry.conn)) address_space::index_nodes(live.cache, entry, *record, live.wake);
            RowInputs in{
                .banner = snapshot_banner(live),
                .bench_signals = std::move(signals),
                .entries = live.live_entries,
                .engine = engine,
                .store = live.store,
                .charted = live.charted_subscriptions,
                .bench_url = live.bench_url,
                .bench_expected = live.bench_expected,
                .wall_ms = live.clock.wall(),
                .steady_now = live.clock.steady(),
            };
            Snapshot built = connection_rows(live.cache, std::move(in));
            built.watch_lists = live.watch_rows;
            built.recordings = live.recordings;
            for (auto& row : built.connections)
                for (auto& sub : row.subscriptions) {
                    const auto name = live.subscription_names.find({row.id, sub.sub_id});
                    sub.display_name = name == live.subscription_names.end() ? std::nullopt
                                                                             : std::optional<std::string>(name->second);
                }
            return built;
        });
    }
    next.stamp = stamp;
    state.snapshot = std::move(next);
    state.snapshot_stamp = stamp;
    ++state.snapshot_builds;
}

void route_notices(std::vector<ToastNotice>& plugin_notices, LiveLink& live, Requests& requests) {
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
        if (sub.is_events) continue;
        const auto found = std::find_if(sub.items.begin(), sub.items.end(),
                                        [&](const items::SnapshotItem& item) { return item->node == node; });
        if (found != sub.items.end()) return &*found;
    }
    return nullptr;
}

}  // namespace opc_ui::live
