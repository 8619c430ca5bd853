// The engine's wake-up task: turns change notices of the shared state into repaint requests, at
// most one per gap.
#pragma once

#include <mb_engine/shared.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace mb_engine::shared {

// Forever: wait for a change and call `repaint` as hvx_core::RepaintPacer says. Changes that are
// not yet repainted fold into one, so none is lost and the window is asked at most once per gap.
// Ends when cancelled.
asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap);

}  // namespace mb_engine::shared
