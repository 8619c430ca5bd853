#include <opc_ui/frame/snapshot_refresh.hpp>

#include <opc_ui/address_space/node_indexer.hpp>
#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/simulator/bench_rows.hpp>

#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::frame {

namespace shared = opc_engine::engine::shared;

namespace {

// A change of the store's generation moves the stamp by more than the engine's version and the
// window's revision could move it in the same span, so two states never meet on one stamp by chance.
constexpr std::uint64_t generation_weight = 1'000'003;

constexpr std::string_view bench_starting = "Starting the bench simulator...";

}  // namespace

std::uint64_t change_stamp(const live::LiveLink& live) {
    const std::uint64_t version =
        live.shared ? live.shared->read([](const shared::State& state) { return state.version; }) : 0;
    return version + live.ui_revision + live.store.generation * generation_weight;
}

std::optional<std::string> snapshot_banner(const live::LiveLink& live) {
    if (live.start_error) return live.start_error;
    if (live.store.warning) return live.store.warning;
    // Only while the bench's one start-up report is still to come: once it is up it has a row of its own.
    if (live.live_entries.empty() && live.bench_expected && !live.bench_url && live.store.profiles.empty())
        return std::string(bench_starting);
    return std::nullopt;
}

void refresh_snapshot(live::LiveLink& live, SnapshotState& state) {
    if (address_space::take_node_indexes(live.cache)) ++live.ui_revision;
    const std::uint64_t stamp = change_stamp(live);
    if (state.snapshot_stamp == stamp) return;

    live::Snapshot next;
    if (!live.shared) {
        next.banner = snapshot_banner(live);
    } else {
        // One consistent picture: the read lock is held for the whole build.
        next = live.shared->read([&](const shared::State& engine) {
            std::optional<std::vector<live::BenchSignal>> signals;
            if (live.attached_control) {
                signals.emplace();
                if (live.simulator_shown) *signals = simulator::bench_signal_rows(*live.attached_control);
            }
            for (const auto& entry : live.live_entries)
                if (const auto* record = engine.connection(entry.conn)) address_space::index_nodes(live.cache, entry, *record, live.wake);
            live::RowInputs in{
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
            live::Snapshot built = live::connection_rows(live.cache, std::move(in));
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

}  // namespace opc_ui::frame
