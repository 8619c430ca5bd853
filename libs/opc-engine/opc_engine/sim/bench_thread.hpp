// The program's bench simulator on a thread of its own, "opc-sim": one single-threaded runtime that
// starts the simulator on 127.0.0.1 (on any free port when the bench port is taken), reports the
// outcome once, keeps it up until its owner lets it go, then stops it within 2 s.
#pragma once

#include <opc_engine/sim/server_start.hpp>
#include <opc_engine/sim/sim_config.hpp>
#include <opc_engine/sim/sim_handle.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/runtime_thread.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace opc_engine::sim {

inline constexpr std::uint16_t bench_port = 4841;

// The bench is up: where clients dial, the control the UI hands to the engine, and the start
// context (the bench's login among it).
struct BenchUp {
    std::string url;
    std::shared_ptr<SimControl> control;
    std::shared_ptr<const SimSetup> setup;
};
// The bench could not start: the text for the user.
struct BenchFailed {
    std::string error;
};
using BenchStatus = std::variant<BenchUp, BenchFailed>;

// The program's bench on `port` (0: any free port): loopback only, any free port when `port` is
// taken, the faults and endpoints of the environment (read again on every call).
SimConfig bench_config(std::uint16_t port);

// The running bench, kept where the runtime's end can still release it.
struct BenchKept {
    std::optional<SimHandle> handle;
};

// The bench thread's task: starts the bench, reports the outcome once on `status` and calls
// `wake`, then keeps it up until `stop` gives a value or its sender is gone, and stops it within
// 2 s by `hooks.clock`. A stop that overruns is dropped where it stands.
asio::awaitable<void> run_bench(SimConfig config, ServerHooks hooks, hvx_core::Sender<BenchStatus> status,
                                std::function<void()> wake, hvx_core::Receiver<std::monostate> stop,
                                std::shared_ptr<BenchKept> kept);
inline constexpr std::chrono::milliseconds bench_stop_budget{2000};

class BenchThread {
public:
    // Starts "opc-sim"; the bench's status is sent once on `status`, then `wake` is called, both from
    // that thread. Throws std::system_error when the thread cannot be started.
    BenchThread(SimConfig config, hvx_core::Sender<BenchStatus> status, std::function<void()> wake, ServerHooks hooks = {});
    // Stops the bench and waits for the thread, at most 2 s.
    ~BenchThread();
    BenchThread(const BenchThread&) = delete;
    BenchThread& operator=(const BenchThread&) = delete;

    // Asks the bench to stop; true when the thread ended in time.
    bool stop();

private:
    hvx_core::Sender<std::monostate> stop_;
    hvx_core::RuntimeThread thread_;
};

}  // namespace opc_engine::sim
