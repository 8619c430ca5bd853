#include <opc_engine/sim/step_clock.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/this_coro.hpp>

#include <chrono>

namespace opc_engine::sim {

namespace {

class SystemStepClock final : public StepClock {
public:
    StepTime now() const override { return hvx_core::async::Clock::now(); }
    void wake_at(const std::shared_ptr<asio::steady_timer>& timer, StepTime deadline) const override {
        timer->expires_at(deadline);
    }
};

// Longer than any budget of the simulator; the deadline of the clock race decides.
constexpr std::chrono::hours join_horizon{24 * 365};

}  // namespace

std::shared_ptr<const StepClock> system_step_clock() {
    static const auto clock = std::make_shared<const SystemStepClock>();
    return clock;
}

asio::awaitable<bool> sleep_until(const StepClock& clock, StepTime deadline) {
    auto executor = co_await asio::this_coro::executor;
    while (clock.now() < deadline) {
        auto timer = std::make_shared<asio::steady_timer>(executor, StepTime::max());
        clock.wake_at(timer, deadline);
        (void)co_await timer->async_wait(hvx_core::async::nothrow);
        const bool stop = co_await hvx_core::async::cancelled();
        if (stop) co_return false;
    }
    co_return true;
}

asio::awaitable<bool> join_until(const hvx_core::async::TaskHandle& task, const StepClock& clock, StepTime deadline) {
    using namespace asio::experimental::awaitable_operators;
    if (task.finished()) co_return true;
    const auto first = co_await (calmly(task.join_for(join_horizon)) || calmly(sleep_until(clock, deadline)));
    co_return first.index() == 0 ? std::get<0>(first) : task.finished();
}

}  // namespace opc_engine::sim
