/*
 * Drives the engine from its first task to its last. run starts the repaint loop, settles the
 * certificate if a job came along, and feeds commands to the dispatch through one EngineContext;
 * when the loop ends it awaits shutdown, which drains the connection tasks, before the remaining
 * tasks are aborted.
 */
#include <opc_engine/engine/run.hpp>

#include <opc_engine/engine/dispatch.hpp>
#include <opc_engine/engine/log_target.hpp>
#include <opc_engine/engine/own_certificate_start.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/log.hpp>

#include <algorithm>

namespace opc_engine::engine {
namespace {

namespace async = hvx_core::async;

// True for an empty list, so a shutdown without connections returns at once.
bool all_finished(const std::vector<std::shared_ptr<TaskControl>>& tasks) {
    return std::all_of(tasks.begin(), tasks.end(), [](const auto& t) { return t->finished; });
}

}  // namespace

asio::awaitable<void> shutdown(EngineContext& ctx) {
    ctx.shutdown.send(true);
    std::vector<std::shared_ptr<TaskControl>> tasks;
    {
        // The task controls are moved into `tasks` first, so they outlive the table and can still
        // be watched and aborted.
        auto table = std::move(ctx.connections);
        ctx.connections.clear();
        for (auto& [conn, entry] : table) tasks.push_back(std::move(entry.task));
    }  // the engine's senders go here: each task's command channel closes once no other sender is left

    // One fixed point in time for all tasks: a task that ends early wakes the loop but does not
    // extend the budget for the others.
    const auto deadline = async::Clock::now() + ctx.timing.shutdown_budget;
    for (;;) {
        if (all_finished(tasks)) co_return;
        const auto wake = co_await async::wait_ready(*ctx.task_ended, deadline);
        if (wake == async::Wake::Cancelled) co_return;
        if (wake == async::Wake::Deadline) break;
    }
    if (all_finished(tasks)) co_return;
    HVX_WARN(log_target, "some connections did not close within the shutdown budget; abandoning them");
    for (const auto& t : tasks)
        if (!t->finished) t->abort.abort();
}

asio::awaitable<void> run(hvx_core::Receiver<EngineMessage>& commands, RunInputs inputs) {
    co_await asio::this_coro::throw_if_cancelled(false);
    auto executor = co_await asio::this_coro::executor;

    // Spawned before the certificate is settled, so changes published during that wait can already
    // lead to repaints.
    auto repaint = spawn_task(
        executor, async::repaint_loop(inputs.shared, inputs.shared->changed, inputs.repaint, inputs.timing.repaint_gap),
        "repaint loop", nullptr);
    // Commands sent meanwhile wait in the channel: a connection never starts without the certificate.
    if (inputs.own_certificate_job)
        co_await settle_own_certificate(inputs.shared, inputs.settings, std::move(inputs.own_certificate_job));
    {
        EngineContext ctx;
        ctx.executor = executor;
        ctx.shared = inputs.shared;
        ctx.settings = inputs.settings;
        ctx.tasks = std::move(inputs.tasks);
        ctx.timing = inputs.timing;
        ctx.wall_ms = inputs.wall_ms ? std::move(inputs.wall_ms) : system_wall_ms;

        for (;;) {
            auto received = co_await async::receive(commands);
            if (received.status != hvx_core::RecvStatus::Value) break;  // every sender is gone
            if (std::holds_alternative<StopMessage>(*received.value)) break;
            dispatch(ctx, std::move(std::get<Command>(*received.value)));
        }
        // The engine tasks are aborted only after the connections have had their budget, and the
        // repaint loop last, so changes made while closing can still be shown.
        co_await shutdown(ctx);
        commands.close();  // what is still queued is dropped; later sends fail
        for (const auto& t : ctx.engine_tasks)
            if (!t->finished) t->abort.abort();
    }
    repaint->abort.abort();
}

}  // namespace opc_engine::engine
