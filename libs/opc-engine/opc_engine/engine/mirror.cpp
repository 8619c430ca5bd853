#include <opc_engine/engine/mirror.hpp>

#include <hvx_core/async_wait.hpp>

namespace opc_engine::engine {
namespace {

// Lock order: the shared state's write lock, then inside it the watch's own lock while the value
// is copied. The simulator never holds the shared state's lock. Gives whether the supervisor stopped.
bool mirror_once(SimControl& control, hvx_core::WatchReceiver<ServerStatus>& status, shared::Shared& shared) {
    bool stopped = false;
    shared.write([&](shared::State& s, std::uint64_t) {
        shared::SimStatus out;
        status.read([&](const ServerStatus& v) {
            out.error = v.last_error;
            out.restarts = v.restarts;
            out.stopped = stopped = v.stopped;
            out.switch_pending = sim::switch_pending(v, control.switch_count.load());
        });
        out.url = control.url;
        out.faults = control.faults.load().shown();
        s.simulator = std::move(out);
    });
    return stopped;
}

}  // namespace

asio::awaitable<void> mirror_simulator_status(std::shared_ptr<SimControl> control, std::shared_ptr<shared::Shared> shared) {
    co_await asio::this_coro::throw_if_cancelled(false);
    auto status = control->server_status.subscribe();
    if (mirror_once(*control, status, *shared)) co_return;
    for (;;) {
        const auto wake = co_await hvx_core::async::wait_ready(status, std::nullopt);
        if (wake != hvx_core::async::Wake::Ready || status.closed()) co_return;
        if (mirror_once(*control, status, *shared)) co_return;
    }
}

}  // namespace opc_engine::engine
