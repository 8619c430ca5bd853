/*
 * Runs the bench simulator on its own thread and ties its life to a stop channel. The thread's
 * coroutine starts the simulator, reports success or failure, then waits on the channel until its
 * owner lets go. The running handle sits in a shared holder, so that either the coroutine or the
 * thread's end can release it.
 */
#include <opc_engine/sim/bench_thread.hpp>

#include <opc_engine/sim/bench_settings.hpp>
#include <opc_engine/sim/log_target.hpp>
#include <opc_engine/sim/sim_start.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/experimental/awaitable_operators.hpp>

#include <chrono>

namespace opc_engine::sim {

namespace {

// The thread's own bound on top of the simulator's stop, so that an owner's wait never cuts the
// stop short.
constexpr std::chrono::milliseconds join_budget = bench_stop_budget + std::chrono::milliseconds(1000);

}  // namespace

asio::awaitable<void> run_bench(SimConfig config, ServerHooks hooks, hvx_core::Sender<BenchStatus> status,
                                std::function<void()> wake, hvx_core::Receiver<std::monostate> stop,
                                std::shared_ptr<BenchKept> kept) {
    using namespace asio::experimental::awaitable_operators;
    // Copied out first, because the hooks are moved into the start call and the clock is needed
    // again for the stop.
    const auto clock = hooks.clock;
    auto started = co_await start_simulator(std::move(config), std::move(hooks));
    if (!started) {
        (void)status.send(BenchFailed{started.error()});
        if (wake) wake();
        co_return;
    }
    // From here until the stop, the thread's clean-up function can release the bench if the
    // coroutine is dropped while waiting.
    kept->handle = std::move(*started);
    (void)status.send(BenchUp{kept->handle->url, kept->handle->control, kept->handle->setup});
    if (wake) wake();
    // A stop, or the owner gone: both end the bench.
    (void)co_await hvx_core::async::receive(stop);
    const auto deadline = clock->now() + bench_stop_budget;
    SimHandle handle = std::move(*kept->handle);
    // A moved-from optional still holds a value, so it is emptied explicitly and the clean-up
    // function finds nothing left to release.
    kept->handle.reset();
    // A stop that overruns is dropped where it stands; the runtime's end takes the rest.
    (void)co_await (calmly(stop_simulator(std::move(handle))) || calmly(sleep_until(*clock, deadline)));
}

SimConfig bench_config(std::uint16_t port) {
    SimConfig config;
    config.port = port;
    config.any_port_when_taken = true;
    config.faults = faults_from_env();
    config.endpoints = endpoints_from_env();
    return config;
}

BenchThread::BenchThread(SimConfig config, hvx_core::Sender<BenchStatus> status, std::function<void()> wake, ServerHooks hooks) {
    auto [stop_tx, stop_rx] = hvx_core::channel<std::monostate>();
    stop_ = std::move(stop_tx);
    auto kept = std::make_shared<BenchKept>();
    thread_ = hvx_core::RuntimeThread(
        "opc-sim", log_target,
        [config = std::move(config), hooks = std::move(hooks), status = std::move(status), wake = std::move(wake),
         rx = std::make_shared<decltype(stop_rx)>(std::move(stop_rx)), kept]() mutable {
            // The captures are moved out, so this function can serve for one call only.
            return run_bench(std::move(config), std::move(hooks), std::move(status), std::move(wake), std::move(*rx), kept);
        },
        [kept] { kept->handle.reset(); });
}

bool BenchThread::stop() {
    // Nothing is sent: replacing the sender drops it, and the waiting coroutine takes that as the
    // request to stop.
    stop_ = {};
    // The wait is at most 2000 + 1000 = 3000 ms.
    return thread_.end_within(join_budget);
}

BenchThread::~BenchThread() { stop(); }

}  // namespace opc_engine::sim
