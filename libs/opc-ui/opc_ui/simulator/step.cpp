/*
 * Polls for the bench's start-up reply and hands its parts on: an error text, or the control,
 * set-up and URL, after which the control is sent to the engine.
 */
#include <opc_ui/simulator/step.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <variant>

namespace opc_ui::simulator {

namespace sim = opc_engine::sim;

bool take_bench_start(live::LiveLink& live, std::shared_ptr<const sim::SimSetup>& setup, const frame::SendCommand& send) {
    if (!live.bench_expected) return false;
    std::optional<sim::BenchStatus> report =
        hvx_core::take_reply(live.bench_start, [] { return sim::BenchFailed{std::string(bench_task_ended)}; });
    if (!report) return false;
    std::visit(hvx_core::overloaded{
                   [&](sim::BenchFailed& failed) {
                       live.start_error = fmt::format("The bench simulator did not start: {}", failed.error);
                   },
                   [&](sim::BenchUp& up) {
                       live.bench_control = std::move(up.control);
                       setup = std::move(up.setup);
                       live.bench_url = std::move(up.url);
                   },
               },
               *report);
    // Tests the control itself, not the kind of report, so a successful report without one
    // attaches nothing. The control sent is also remembered in attached_control.
    if (live.bench_control) {
        send(opc_engine::engine::AttachSimulator{live.bench_control});
        live.attached_control = live.bench_control;
    }
    // Counted for a failure too, since start_error has changed.
    ++live.ui_revision;
    return true;
}

}  // namespace opc_ui::simulator
