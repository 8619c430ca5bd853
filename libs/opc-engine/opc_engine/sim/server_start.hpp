// One bench OPC UA server behind the fault front-end: it listens on a private loopback port the
// system picks, advertises the front's port in its endpoints, and runs with its two background
// tasks until it is stopped. A start waits at most 30 s for the server to listen; a stop gives the
// server 5 s to end before aborting it. Both leave nothing of theirs running when they return.
#pragma once

#include <opc_engine/sim/background_tasks.hpp>
#include <opc_engine/sim/server_setup.hpp>
#include <opc_engine/sim/sim_config.hpp>
#include <opc_engine/sim/step_clock.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/task_handle.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace opc_engine::sim {

// The server-level faults of a set: those that need a new server to change.
Tuning tuning_of(FaultSet faults);
// "Tuning { revise_sampling: true, short_token: false, expired_certificate: false, reject_clients: false }"
std::string debug_text(const Tuning& tuning);

// How the server task ended; written by the task itself.
struct ServerRunEnd {
    bool finished = false;              // the run returned (rather than threw or was cut short)
    std::optional<std::string> error;   // the run's own failure text
};

struct RunningServer {
    asio::ip::tcp::endpoint address;  // the private listener
    BuiltServer server;
    std::shared_ptr<StopToken> stop_token;  // shared by the server's run and both background tasks
    std::shared_ptr<const ServerRunEnd> run_end;
    hvx_core::async::TaskHandle server_task;
    hvx_core::async::TaskHandle generator_task;
    hvx_core::async::TaskHandle alarm_task;
    std::shared_ptr<ServerLink> server_link;
    std::uint64_t nodes = 0;
    Tuning tuning;
};

// Starts one server for `shared` with `tuning`; on the simulator's runtime. The error is the text
// for the user: the set-up's own, "simulator I/O error while …" or "simulator could not start: …".
asio::awaitable<hvx_core::Result<RunningServer>> start_server(std::shared_ptr<const SimShared> shared,
                                                              std::shared_ptr<const FaultState> faults, Tuning tuning);

// Cancels the server's stop token, waits at most 5 s for its run to end (then aborts it), and ends
// the background tasks. Problems are warnings in the log only.
asio::awaitable<void> stop_server(RunningServer server, const StepClock& clock);

// The stop budget and the readiness bound.
inline constexpr std::chrono::seconds server_stop_budget{5};
inline constexpr std::chrono::seconds server_ready_bound{30};

}  // namespace opc_engine::sim
