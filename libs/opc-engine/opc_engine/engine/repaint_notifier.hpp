// The engine task that turns the shared state's change notices into repaint requests of the
// window: never without a change, and at most one per gap (16 ms).
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace opc_engine::engine::shared {

// Runs until cancelled. Changes made while it sleeps out the gap are covered by the request that
// ends the sleep; a notice whose change an earlier request covered asks for nothing.
asio::awaitable<void> repaint_notifier(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                       std::chrono::milliseconds gap = std::chrono::milliseconds(16));

}  // namespace opc_engine::engine::shared
