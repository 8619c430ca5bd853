// The engine task that copies the bench simulator's state into the shared state: once at the
// start, then after every change of the simulator's status.
#pragma once

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/engine/shared.hpp>

#include <asio/awaitable.hpp>

#include <memory>

namespace opc_engine::engine {

// Ends once it has copied a status whose supervisor stopped (the slot keeps that last value), or
// when cancelled. It never writes the status.
asio::awaitable<void> mirror_simulator_status(std::shared_ptr<SimControl> control, std::shared_ptr<shared::Shared> shared);

}  // namespace opc_engine::engine
