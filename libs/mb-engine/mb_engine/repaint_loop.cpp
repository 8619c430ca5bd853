#include <mb_engine/repaint_loop.hpp>

#include <hvx_core/async_wait.hpp>

namespace mb_engine::shared {

asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap) {
    hvx_core::ChangeNotice& notice = shared->changed;
    return hvx_core::async::repaint_loop(std::move(shared), notice, std::move(repaint), gap);
}

}  // namespace mb_engine::shared
