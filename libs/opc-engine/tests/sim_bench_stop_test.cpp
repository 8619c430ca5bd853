// The bench thread's task on the test's runtime, with a clock the test moves: after the stop
// signal the bench's stop gets 2 s; one that finishes sooner ends the task at once with its own
// log lines, one that never finishes is dropped silently when the 2 s have passed.
#include "sim_runtime_fixture.hpp"

#include <opc_engine/sim/bench_thread.hpp>

#include <ua/server/server.hpp>

#include <hvx_core/change_notice.hpp>
#include <hvx_core/task_handle.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/connect.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using std::chrono::milliseconds;
namespace async = hvx_core::async;

// Runs the runtime until `done`, moving `clock` on by `step` between rounds; the real-time bound
// only keeps a broken test from hanging.
bool run_until(asio::io_context& io, sim_test::ManualStepClock& clock, const std::function<bool()>& done,
               milliseconds step = milliseconds(2)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    io.restart();
    while (!done() && std::chrono::steady_clock::now() < end) {
        io.run_one_for(milliseconds(10));
        clock.advance(step);
    }
    return done();
}

// Moves `clock` on by `by` and runs the work that is ready then.
void pass(asio::io_context& io, sim_test::ManualStepClock& clock, milliseconds by) {
    clock.advance(by);
    io.restart();
    io.poll();
}

TEST(SimBenchStop, TheStopGetsTwoSecondsFromTheSignal) {
    struct Case {
        const char* note;
        bool server_ignores_its_stop;
        milliseconds ends_after;
        bool stop_logged;
    };
    const std::vector<Case> cases{
        {"a stop that finishes", false, milliseconds(0), true},
        {"a stop that never finishes", true, milliseconds(2000), false},
    };
    for (const auto& c : cases) {
        hvx_test::LogCapture log("off,opc_engine::sim=info");
        asio::io_context io;
        auto clock = std::make_shared<sim_test::ManualStepClock>();
        ServerHooks hooks;
        hooks.clock = clock;
        hooks.background_tasks = false;
        auto never = std::make_shared<hvx_core::ChangeNotice>();
        if (c.server_ignores_its_stop)
            // It listens at once and then waits for a notice nothing gives; the server's own stop
            // budget (5 s) outlasts the bench's.
            hooks.run = [never](std::shared_ptr<ua::server::Server> server, auto, auto) -> asio::awaitable<std::optional<std::string>> {
                server->listening_port().store(1);
                co_await async::wait_ready(*never, std::nullopt);
                co_return std::nullopt;
            };
        SimConfig config;
        config.port = 0;
        config.clock = sim_test::fake_clock;
        auto [status_tx, status_rx] = hvx_core::channel<BenchStatus>();
        auto [stop_tx, stop_rx] = hvx_core::channel<std::monostate>();
        auto kept = std::make_shared<BenchKept>();
        auto task = async::TaskHandle::spawn(io.get_executor(),
                                             run_bench(config, hooks, status_tx, [] {}, std::move(stop_rx), kept),
                                             "opc_engine::sim", "bench");
        ASSERT_TRUE(run_until(io, *clock, [&] { return kept->handle.has_value(); })) << c.note;
        const auto status = status_rx.try_recv();
        ASSERT_TRUE(status.value && std::holds_alternative<BenchUp>(*status.value)) << c.note;
        // A client at the front starts the server.
        asio::ip::tcp::socket client(io);
        client.connect({asio::ip::make_address("127.0.0.1"), kept->handle->port});
        auto state = kept->handle->control->server_link->server_state.subscribe();
        ASSERT_TRUE(run_until(io, *clock, [&] { return state.borrow().has_value(); })) << c.note;

        (void)stop_tx.send({});
        pass(io, *clock, milliseconds(0));  // the task takes the signal: the 2 s count from here
        if (c.ends_after > milliseconds(0)) {
            pass(io, *clock, c.ends_after - milliseconds(1));
            EXPECT_FALSE(task.finished()) << c.note << ": within the 2 s";
            pass(io, *clock, milliseconds(1));
            EXPECT_TRUE(task.finished()) << c.note << ": by the work that came due at 2 s";
        } else {
            // The server's connections close on the runtime; the clock stands still.
            EXPECT_TRUE(run_until(io, *clock, [&] { return task.finished(); }, milliseconds(0))) << c.note;
        }
        EXPECT_FALSE(kept->handle) << c.note;
        EXPECT_EQ(log.matching("simulator stopped").size(), c.stop_logged ? 1u : 0u) << c.note << ": " << log.all();
        EXPECT_TRUE(log.matching("supervisor task failed").empty()) << c.note << ": " << log.all();
    }
}

}  // namespace
