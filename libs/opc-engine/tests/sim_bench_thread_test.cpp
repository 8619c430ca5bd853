// The bench on its own "opc-sim" thread, driven from another thread through the control it
// reports: the server starts for the first client, and a fault switch made on this thread (as the
// engine makes it on its own) is carried out there and published back.
#include <opc_engine/sim/bench_thread.hpp>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace opc_engine::sim;

// Waits on this thread until `done` holds for the watched status; false after 30 s.
bool status_reaches(const std::shared_ptr<SimControl>& control, const std::function<bool(const ServerStatus&)>& done) {
    auto status = control->server_status.subscribe();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!status.read(done)) {
        if (std::chrono::steady_clock::now() > end) return false;
        (void)status.wait_changed_for(std::chrono::milliseconds(100));
    }
    return true;
}

TEST(SimBenchThread, TheReportedControlDrivesTheBenchFromAnotherThread) {
    auto [tx, rx] = hvx_core::channel<BenchStatus>();
    BenchThread thread(bench_config(0), tx, [] {});
    auto got = rx.recv_for(std::chrono::seconds(30));
    ASSERT_TRUE(got);
    ASSERT_TRUE(std::holds_alternative<BenchUp>(*got.value));
    const auto up = std::get<BenchUp>(*got.value);
    ASSERT_TRUE(up.control && up.setup);
    EXPECT_EQ(up.control->url, up.url);
    std::smatch port;
    ASSERT_TRUE(std::regex_match(up.url, port, std::regex(R"(opc\.tcp://127\.0\.0\.1:(\d+)/halvex)"))) << up.url;

    // A client at the front starts the server.
    asio::io_context io;
    asio::ip::tcp::socket client(io);
    client.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(std::stoi(port[1]))});
    const auto link = up.control->server_link;
    auto state = link->server_state.subscribe();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!state.borrow() && std::chrono::steady_clock::now() < end) (void)state.wait_changed_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(state.borrow()) << "the server started for the client";

    ASSERT_TRUE(up.control->switch_fault(Fault::ShortTokenLifetime, true, 1'700'000'000'000));
    EXPECT_TRUE(status_reaches(up.control, [](const ServerStatus& s) { return s.applied == 1 && s.restarts == 1; }));
    EXPECT_FALSE(switch_pending(up.control->server_status.subscribe().borrow(), up.control->switch_count.load()));

    EXPECT_TRUE(thread.stop());
    EXPECT_TRUE(up.control->server_status.subscribe().borrow().stopped) << "the supervisor ended on the stop";
}

}  // namespace
