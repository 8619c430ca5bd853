// The engine task that copies the bench simulator's state into the shared state: once at the
// start, then after every change of the simulator's status watch.
#pragma once

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/engine/shared.hpp>

#include <asio/awaitable.hpp>

#include <memory>

namespace opc_engine::engine {

// Ends when the simulator's side of the status watch is gone (the slot keeps the last value), or
// when cancelled.
asio::awaitable<void> mirror_simulator_status(std::shared_ptr<SimControl> control, std::shared_ptr<shared::Shared> shared);

}  // namespace opc_engine::engine
