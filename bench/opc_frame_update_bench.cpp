// The OPC UA plug-in's per-frame update with 100 connected servers and 10,000 monitored items
// (100 per server), the load the frame must carry in under 1 ms. The plug-in is the real one on a
// temporary folder; its engine runs, but its connection task only waits, so that the records this
// benchmark writes into the engine's shared state (a Connected session and one subscription of 100
// items per connection) stay as written. Timed: a frame in which nothing changed (the common
// frame), and a frame after one item's value changed (the snapshot is rebuilt; the rows of items
// that did not change come from the cache). A second plant is one server with 10,000 items sampled
// every 100 ms, whose snapshot and rows must take under 2 ms a frame: timed with 1,000 of its items
// changed (what 100 ms bring at 10 frames a second) and with all of them changed.
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

namespace engine = opc_engine::engine;

constexpr std::uint32_t servers = 100;
constexpr std::uint32_t items_per_server = 100;

asio::awaitable<void> idle_connection(engine::ConnectionStart) {
    asio::steady_timer idle(co_await asio::this_coro::executor, std::chrono::hours(24));
    co_await idle.async_wait(asio::use_awaitable);
}

// The plug-in with its connections up and their items in the engine's shared state; each
// connection has one subscription, which its live entry lists as the window's subscription setup
// would.
struct Plant {
    hvx_test::TempDir dir;
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture host;
    std::unique_ptr<opc_ui::plugin::OpcPlugin> plugin;

    Plant(std::uint32_t server_count, std::uint32_t item_count, double sampling_ms) {
        std::vector<opc_ui::store::Profile> profiles;
        for (std::uint32_t i = 1; i <= server_count; ++i) {
            opc_ui::store::Profile p;
            p.id = fmt::format("server-{}", i);
            p.name = fmt::format("Server {}", i);
            p.site = fmt::format("Hall {}", i % 10);
            p.url = fmt::format("opc.tcp://127.0.0.1:{}/plant", 40000 + i);
            p.policy = "None";
            p.mode = opc_ui::store::SecurityMode::None;
            profiles.push_back(std::move(p));
        }
        std::vector<std::string> sites;
        for (int i = 0; i < 10; ++i) sites.push_back(fmt::format("Hall {}", i));
        hvx_test::write_text(dir / "opcua" / "workspace.json", opc_ui::store::workspace_text(sites, profiles));
        opc_ui::plugin::PluginOptions options;
        options.env = [](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "OPC_UI_SIM_PORT") return "0";
            return std::nullopt;
        };
        options.starters.engine = [](engine::StartInputs inputs) {
            inputs.tasks.connection = idle_connection;
            return engine::EngineHandle::start(std::move(inputs));
        };
        options.starters.bench = [](auto, auto, auto) { return std::unique_ptr<opc_engine::sim::BenchThread>(); };
        plugin = std::make_unique<opc_ui::plugin::OpcPlugin>(
            halvex::HostFolders{halvex::HostFolders::App{dir.path(), dir.path()}, dir.path(), dir.path()},
            std::move(options));
        for (const auto& p : profiles)
            if (!opc_ui_test::PluginProbe::connect(*plugin, p.id)) throw std::runtime_error("connect refused");
        const auto& shared = opc_ui_test::PluginProbe::live(*plugin).shared;
        while (shared->read([](const engine::shared::State& s) { return s.connections.size(); }) < server_count)
            shared->changed.wait_for(std::chrono::milliseconds(50));
        shared->write([&](engine::shared::State& s, std::uint64_t version) {
            std::uint32_t handle = 0;
            for (auto& record : s.connections) {
                record.state = engine::shared::ConnState::Connected;
                engine::shared::SubState sub;
                sub.sub = opc_engine::SubId{record.conn.value};
                sub.publishing_ms = 500;
                sub.state = engine::shared::RecordState::Active;
                for (std::uint32_t i = 0; i < item_count; ++i) {
                    engine::ItemRequest request{opc_engine::ItemHandle{++handle},
                                                opc_core::NodeId{2, std::string(fmt::format("Line.Tag{}", i))},
                                                std::nullopt, sampling_ms, 2};
                    auto item = engine::shared::ItemState::make(request, fmt::format("Tag{}", i), version);
                    item.state = engine::shared::RecordState::Active;
                    item.value.value = opc_core::Value(opc_core::Variant(21.5 + i));
                    item.value.status = 0;
                    sub.item_index.emplace(request.handle, sub.items.size());
                    sub.items.push_back(std::move(item));
                }
                record.subs.subscriptions.push_back(std::move(sub));
            }
        });
        // The benchmark stands in for the subscription setup, which needs a live server.
        auto& live = const_cast<opc_ui::live::LiveLink&>(opc_ui_test::PluginProbe::live(*plugin));
        for (auto& entry : live.live_entries)
            entry.subscriptions.push_back({"Line", sampling_ms, opc_engine::SubId{entry.conn.value}});
        ++live.ui_revision;
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) harness.frame_raw([&](tessel_ui::Context& ctx) { plugin->tick(host.ctx, ctx); });
        host.requests.clear();
    }
};

// The item rows the snapshot shows: all 10,000 when the set-up took.
std::size_t item_rows(const opc_ui::live::Snapshot& snapshot) {
    std::size_t n = 0;
    for (const auto& row : snapshot.connections)
        for (const auto& sub : row.subscriptions) n += sub.items.size();
    return n;
}

Plant& plant() {
    static Plant shared_plant(servers, items_per_server, -1);
    return shared_plant;
}

constexpr std::uint32_t one_server_items = 10'000;

Plant& one_server() {
    static Plant shared_plant(1, one_server_items, 100);
    return shared_plant;
}

// Frames in each of which `changed` items of the one server got a new value, a different slice of
// them each frame.
void frames_with_changes(benchmark::State& state, std::uint32_t changed) {
    Plant& p = one_server();
    const auto& shared = opc_ui_test::PluginProbe::live(*p.plugin).shared;
    double value = 0;
    std::uint32_t first = 0;
    p.harness.frame_raw([&](tessel_ui::Context& ctx) {
        for (auto _ : state) {
            state.PauseTiming();
            shared->write([&](engine::shared::State& s, std::uint64_t version) {
                auto& items = s.connections.front().subs.subscriptions.front().items;
                for (std::uint32_t i = 0; i < changed; ++i) {
                    auto& item = items[(first + i) % items.size()];
                    item.value.value = opc_core::Value(opc_core::Variant(value += 1));
                    ++item.update_count;
                    item.stamp = version;
                }
            });
            first = (first + changed) % one_server_items;
            state.ResumeTiming();
            p.plugin->tick(p.host.ctx, ctx);
        }
    });
    state.counters["item_rows"] = static_cast<double>(item_rows(opc_ui_test::PluginProbe::snapshot(*p.plugin)));
}

// The engine's version moved, but no item did: the snapshot is rebuilt from cached rows only.
void BM_OneServerFrameNoItemChanged(benchmark::State& state) { frames_with_changes(state, 0); }
BENCHMARK(BM_OneServerFrameNoItemChanged)->Unit(benchmark::kMicrosecond);

void BM_OneServerFrameAfterAThousandChanged(benchmark::State& state) { frames_with_changes(state, 1'000); }
BENCHMARK(BM_OneServerFrameAfterAThousandChanged)->Unit(benchmark::kMicrosecond);

void BM_OneServerFrameAfterAllChanged(benchmark::State& state) { frames_with_changes(state, one_server_items); }
BENCHMARK(BM_OneServerFrameAfterAllChanged)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateNothingChanged(benchmark::State& state) {
    Plant& p = plant();
    p.harness.frame_raw([&](tessel_ui::Context& ctx) {
        for (auto _ : state) p.plugin->tick(p.host.ctx, ctx);
    });
    state.counters["rows"] = static_cast<double>(opc_ui_test::PluginProbe::snapshot(*p.plugin).connections.size());
    state.counters["item_rows"] = static_cast<double>(item_rows(opc_ui_test::PluginProbe::snapshot(*p.plugin)));
}
BENCHMARK(BM_FrameUpdateNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateAfterOneValueChanged(benchmark::State& state) {
    Plant& p = plant();
    const auto& shared = opc_ui_test::PluginProbe::live(*p.plugin).shared;
    double value = 0;
    p.harness.frame_raw([&](tessel_ui::Context& ctx) {
        for (auto _ : state) {
            state.PauseTiming();
            shared->write([&](engine::shared::State& s, std::uint64_t version) {
                auto& item = s.connections.front().subs.subscriptions.front().items.front();
                item.value.value = opc_core::Value(opc_core::Variant(value += 1));
                item.stamp = version;
            });
            state.ResumeTiming();
            p.plugin->tick(p.host.ctx, ctx);
        }
    });
    state.counters["item_rows"] = static_cast<double>(item_rows(opc_ui_test::PluginProbe::snapshot(*p.plugin)));
}
BENCHMARK(BM_FrameUpdateAfterOneValueChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
