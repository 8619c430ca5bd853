// The snapshot over a running engine: what the engine stores reaches the next refresh. The engine
// runs on its own thread with a connection task that reports the session up at once.
#include "live_fixture.hpp"

#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/engine.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using opc_ui::live::ConnSnapshot;
using opc_ui::live::LiveLink;
using opc_ui::frame::SnapshotState;
using opc_ui::live::attach_engine;
using opc_ui::frame::change_stamp;
using opc_ui::frame::refresh_snapshot;
namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;

asio::awaitable<void> connected_at_once(engine::ConnectionStart start) {
    co_await asio::this_coro::throw_if_cancelled(false);
    start.shared->write([&](shared::State& s, std::uint64_t) {
        s.connection(start.conn)->state = shared::ConnState::Connected;
    });
    // Ends with the engine, as a connection task does.
    while (!start.shutdown.borrow() && !start.shutdown.closed())
        if (co_await hvx_core::async::wait_ready(start.shutdown, std::nullopt) != hvx_core::async::Wake::Ready) break;
}

// Waits for the engine's thread to store what `holds` looks for; the engine's own pace, not a
// measured time, decides when it is there.
bool wait_for(const LiveLink& live, const std::function<bool(const shared::State&)>& holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (live.shared->read(holds)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(LiveEngine, ARefreshShowsWhatTheEngineStored) {
    hvx_test::TempDir dir;
    engine::StartInputs inputs;
    inputs.pki_root = dir / "pki";
    inputs.prepare_certificate = false;
    inputs.tasks.connection = connected_at_once;
    auto started = engine::EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(started) << started.error();

    LiveLink live;
    SnapshotState state;
    attach_engine(live, std::move(*started));
    ASSERT_TRUE(live.engine_running());
    live.store.sites = {"Unsorted"};
    live.store.profiles.push_back(opc_ui_test::saved("p1", "Unsorted", "opc.tcp://127.0.0.1:4840/ua"));
    refresh_snapshot(live, state);
    EXPECT_EQ(state.snapshot.connections.at(0).state_text, "Not connected");

    const opc_engine::ConnId conn = live.engine->next_conn_id();
    live.live_entries.push_back(opc_ui_test::entry("p1"));
    live.live_entries.back().conn = conn;
    opc_engine::ConnectionProfile profile;
    profile.endpoint_url = "opc.tcp://127.0.0.1:4840/ua";
    live.engine->send(engine::Connect{conn, profile});
    ASSERT_TRUE(wait_for(live, [&](const shared::State& s) {
        const auto* record = s.connection(conn);
        return record && record->state == shared::ConnState::Connected;
    }));

    refresh_snapshot(live, state);
    const ConnSnapshot& row = state.snapshot.connections.at(0);
    EXPECT_EQ(row.state_text, "Connected");
    EXPECT_TRUE(row.is_connected);
    EXPECT_EQ(state.snapshot.stamp, change_stamp(live));
    const auto builds = state.snapshot_builds;
    refresh_snapshot(live, state);
    EXPECT_EQ(state.snapshot_builds, builds) << "nothing moved since";
}

}  // namespace
