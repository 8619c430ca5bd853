// What a simulator's servers are run and timed with. The program uses the stack's own run and the
// runtime's clock; tests put in a run that misbehaves, and a clock they move by hand.
#pragma once

#include <opc_engine/sim/step_clock.hpp>

#include <hvx_core/watch.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ua::server {
class Server;
}

namespace opc_engine::sim {

// Runs a built server on its listener until the run ends; the text of a run that failed. `stop`
// turns true when the server's stop token is cancelled (the stack's run ends on the server's own
// stop, which the simulator calls too).
using ServerRun = std::function<asio::awaitable<std::optional<std::string>>(
    std::shared_ptr<ua::server::Server> server, std::shared_ptr<asio::ip::tcp::acceptor> listener,
    hvx_core::WatchReceiver<bool> stop)>;

struct ServerHooks {
    std::shared_ptr<const StepClock> clock = system_step_clock();
    ServerRun run;  // empty: the stack's own run
    // The value and alarm tasks; off for tests that move the plant and the alarms by hand.
    bool background_tasks = true;
};

}  // namespace opc_engine::sim
