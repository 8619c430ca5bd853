#include <opc_engine/engine/mirror.hpp>

#include <hvx_core/async_wait.hpp>

namespace opc_engine::engine {
namespace {

// Lock order: the shared state's write lock, then inside it the watch's own lock while the value
// is copied. The simulator never holds the shared state's lock.
void mirror_once(SimControl& control, hvx_core::WatchReceiver<SimStatusValue>& status, shared::Shared& shared) {
    shared.write([&](shared::State& s, std::uint64_t) {
        shared::SimStatus out;
        status.read([&](const SimStatusValue& v) {
            out.error = v.error;
            out.restarts = v.restarts;
            out.start_pending = v.reached < control.requests.load() && !v.started;
        });
        out.url = control.url;
        out.faults = static_cast<std::uint16_t>(control.faults.load() & fault_bits_mask);
        s.simulator = std::move(out);
    });
}

}  // namespace

asio::awaitable<void> mirror_simulator_status(std::shared_ptr<SimControl> control, std::shared_ptr<shared::Shared> shared) {
    co_await asio::this_coro::throw_if_cancelled(false);
    auto status = control->status.subscribe();
    mirror_once(*control, status, *shared);
    for (;;) {
        const auto wake = co_await hvx_core::async::wait_ready(status, std::nullopt);
        if (wake != hvx_core::async::Wake::Ready || status.closed()) co_return;
        mirror_once(*control, status, *shared);
    }
}

}  // namespace opc_engine::engine
