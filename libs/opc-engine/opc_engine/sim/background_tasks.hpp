// The two tasks that run beside a bench server: the value generator (every 50 ms) and the tank
// alarm (every 250 ms). They work only while a client is connected through the front-end: with no
// client they pause, and when one comes they tick at once (the generator then pushes every value,
// since the clients saw nothing change meanwhile). Both end when the server's stop token is
// cancelled, with a debug line.
#pragma once

#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/control.hpp>
#include <opc_engine/sim/model.hpp>
#include <opc_engine/sim/step_clock.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/watch.hpp>

#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace ua::server {
class ServiceSet;
}

namespace opc_engine::sim {

// The stop token one server shares with its background tasks: true once cancelled.
using StopToken = hvx_core::WatchSender<bool>;

// Completes once the count is not zero (at once when it already is); false when the watch closed
// or the waiting task was cancelled first.
asio::awaitable<bool> wait_for_client(hvx_core::WatchReceiver<std::uint64_t>& clients);

// The loop of both tasks: `tick(resumed)` on a grid of `period` by `steps` (missed ticks
// skipped) while the count of clients is not zero; `resumed` is true on the first tick after each
// pause. Ends when `stop` is cancelled, logging `stopped` at debug level under `target`.
asio::awaitable<void> tick_while_clients(hvx_core::async::Clock::duration period, std::function<void(bool resumed)> tick,
                                         std::shared_ptr<StopToken> stop, std::shared_ptr<ServerLink> link,
                                         std::shared_ptr<const StepClock> steps, std::string_view target,
                                         std::string_view stopped);

// `clock` gives the plant's time of each tick; `steps` times the ticks.
asio::awaitable<void> generator_task(std::shared_ptr<nodes::PlantNodes> plant, std::shared_ptr<ua::server::ServiceSet> services,
                                     std::shared_ptr<StopToken> stop, std::shared_ptr<ServerLink> link, SimClock clock,
                                     std::shared_ptr<const StepClock> steps);

asio::awaitable<void> alarm_task(std::shared_ptr<alarms::SimAlarms> alarms, std::shared_ptr<ua::server::ServiceSet> services,
                                 std::shared_ptr<StopToken> stop, std::shared_ptr<ServerLink> link, SimClock clock,
                                 std::shared_ptr<const StepClock> steps);

}  // namespace opc_engine::sim
