// The engine's own poll cycle against libmodbus 3.1.6 on loopback, counted by the server: devices
// saved with intervals under 10 ms (a 0 typed by mistake, a file edited by hand) are polled every
// 10 ms, not as fast as the link answers.
#include "fixture.hpp"
#include <mb_engine_test/peers.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

using namespace mb_engine_test;
using mb_engine::engine::Command;

TEST(PollFloorPeer, SavedIntervalsUnderTenMillisecondsPollEveryTenMilliseconds) {
    LibmodbusServer server;
    ASSERT_TRUE(server.listening());
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "dev.mbmap.json", holding_map_json(3));  // one read a cycle
    mb_engine::engine::StartInputs inputs;
    inputs.maps_folder = dir.path();
    auto engine = mb_engine::engine::EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(engine) << engine.error();

    auto profile = tcp_profile("peer", {1, 2});
    std::get<mb_engine::TransportProfile::Tcp>(profile.transport.value).port = server.port();
    profile.interval_ms = 0;             // unit 1 polls at the connection's saved 0
    profile.devices[1].interval_ms = 3;  // unit 2 at its own 3 ms
    ASSERT_TRUE(engine->send(Command{Command::Upsert{profile}}));
    const std::array<std::uint8_t, 2> units{1, 2};
    ASSERT_TRUE(eventually([&] { return server.requests(1) > 0 && server.requests(2) > 0; })) << "no polls came";

    std::array<std::uint64_t, 2> before{};
    for (std::size_t i = 0; i < units.size(); ++i) before[i] = server.requests(units[i]);
    const auto from = Clock::now();
    std::this_thread::sleep_for(1s);
    std::array<std::uint64_t, 2> after{};
    for (std::size_t i = 0; i < units.size(); ++i) after[i] = server.requests(units[i]);
    const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from);

    // A unit's cycle begins at least 10 ms after its last one began; one more may fall at either
    // edge of the window. Without the floor: about 1,000 and 333.
    const std::uint64_t most = static_cast<std::uint64_t>(window / 10ms) + 2;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint64_t polled = after[i] - before[i];
        EXPECT_GT(polled, 0u) << "unit " << int(units[i]);
        EXPECT_LE(polled, most) << "unit " << int(units[i]) << " in " << window.count() << " ms";
    }
}

}  // namespace
