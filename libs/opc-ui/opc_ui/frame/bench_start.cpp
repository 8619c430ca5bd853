/*
 * Moves the bench simulator's single start-up report out of its channel into the link's state,
 * without blocking the frame. A failure ends as error text, a success as control, setup and URL,
 * and a control then goes on to the engine.
 */
#include <opc_ui/frame/bench_start.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <variant>

namespace opc_ui::frame {

namespace sim = opc_engine::sim;

bool take_bench_start(BenchLink& bench, std::optional<std::string>& start_error, const SendCommand& send) {
    if (!bench.starting()) return false;
    auto got = bench.start->try_recv();
    if (got.status == hvx_core::RecvStatus::Empty) return false;
    // Not Empty and yet no value means the channel closed unanswered, which is handled as a failed
    // start.
    sim::BenchStatus report = got.value ? std::move(*got.value) : sim::BenchStatus{sim::BenchFailed{std::string(bench_task_ended)}};
    bench.start.reset();
    std::visit(hvx_core::overloaded{
                   [&](sim::BenchFailed& failed) {
                       start_error = fmt::format("The bench simulator did not start: {}", failed.error);
                   },
                   [&](sim::BenchUp& up) {
                       bench.control = std::move(up.control);
                       bench.setup = std::move(up.setup);
                       bench.url = std::move(up.url);
                   },
               },
               report);
    if (bench.control) {
        send(opc_engine::engine::AttachSimulator{bench.control});
        // Records which control the engine has been sent.
        bench.attached = bench.control;
    }
    return true;
}

}  // namespace opc_ui::frame
