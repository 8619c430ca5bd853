/*
 * Drives the bench's periodic work with coroutines that pause while no client is connected. Both
 * tasks pass a tick function to one shared loop, which waits for a client, then for the next due
 * time, and races each wait against the stop token. The generator's tick moves the plant model;
 * the alarm's tick moves the tank alarm and sends its event to the subscriptions.
 */
#include <opc_engine/sim/background_tasks.hpp>

#include <opc_engine/sim/plant_nodes.hpp>
#include <opc_engine/sim/step_clock.hpp>
#include <opc_engine/sim/timing.hpp>

#include <ua/server/service_set.hpp>

#include <hvx_core/interval.hpp>
#include <hvx_core/log.hpp>

#include <asio/experimental/awaitable_operators.hpp>

#include <chrono>
#include <shared_mutex>

namespace opc_engine::sim {

namespace async = hvx_core::async;

namespace {

// Completes once the token is cancelled (or its sender gone), or when the waiter is cancelled.
asio::awaitable<void> until_stopped(hvx_core::WatchReceiver<bool>& stop) {
    for (;;) {
        // A sender that is gone counts as a stop, since no later value could end the wait.
        const bool stopped = stop.borrow() || stop.closed();
        if (stopped) co_return;
        // Ready says only that the watch has something new, so the loop reads the value again
        // before it decides.
        const auto wake = co_await async::wait_ready(stop, std::nullopt);
        if (wake != async::Wake::Ready) co_return;
    }
}

}  // namespace

// The count is read before the closed state, so a count above zero gives true even when its sender
// is gone.
asio::awaitable<bool> wait_for_client(hvx_core::WatchReceiver<std::uint64_t>& clients) {
    for (;;) {
        const bool present = clients.borrow() != 0;
        if (present) co_return true;
        if (clients.closed()) co_return false;
        const auto wake = co_await async::wait_ready(clients, std::nullopt);
        if (wake != async::Wake::Ready) co_return false;
    }
}

asio::awaitable<void> tick_while_clients(async::Clock::duration period, std::function<void(bool resumed)> tick,
                                         std::shared_ptr<StopToken> stop, std::shared_ptr<ServerLink> link,
                                         std::shared_ptr<const StepClock> steps, std::string_view target,
                                         std::string_view stopped) {
    using namespace asio::experimental::awaitable_operators;
    auto stop_rx = stop->subscribe();
    auto clients = link->client_count.subscribe();
    async::TickSchedule schedule(steps->now(), period);
    bool resumed = false;
    for (;;) {
        // The count is checked once per round: a client that leaves during the sleep below still
        // gets that one tick, and the pause starts on the next round.
        const bool idle = clients.borrow() == 0;
        if (idle) {
            const auto first = co_await (calmly(until_stopped(stop_rx)) || calmly(wait_for_client(clients)));
            // Index 0 means the stop side finished first. A false from the other side means that
            // the wait for a client gave up, so both end the loop.
            if (first.index() == 0 || !std::get<1>(first)) break;
            // The grid starts afresh here, so the time spent paused does not count as missed
            // ticks.
            schedule.reset(steps->now());
            resumed = true;
        }
        const auto next = co_await (calmly(until_stopped(stop_rx)) || calmly(sleep_until(*steps, schedule.due())));
        if (next.index() == 0 || !std::get<1>(next)) break;
        schedule.taken(steps->now());
        // The exchange hands the flag out once: after a pause the ticks get true, false, false. A
        // task that starts with a client present gets false at once.
        tick(std::exchange(resumed, false));
    }
    // An aborted task ends without a word; one whose token was cancelled says so.
    if (stop_rx.borrow()) HVX_DEBUG(target, stopped);
}

asio::awaitable<void> generator_task(std::shared_ptr<nodes::PlantNodes> plant, std::shared_ptr<ua::server::ServiceSet> services,
                                     std::shared_ptr<StopToken> stop, std::shared_ptr<ServerLink> link, SimClock clock,
                                     std::shared_ptr<const StepClock> steps) {
    auto tick = [plant, services, clock](bool resumed) { plant->model()->tick(services->address_space(), clock.wall_ms(), resumed); };
    co_await tick_while_clients(generator_period, tick, std::move(stop), std::move(link), std::move(steps), "opc_engine::sim",
                                "simulator generator stopped");
}

asio::awaitable<void> alarm_task(std::shared_ptr<alarms::SimAlarms> alarms, std::shared_ptr<ua::server::ServiceSet> services,
                                 std::shared_ptr<StopToken> stop, std::shared_ptr<ServerLink> link, SimClock clock,
                                 std::shared_ptr<const StepClock> steps) {
    // The resumed flag is not needed here, because an event depends on the level crossing its
    // limit and not on who was connected.
    auto tick = [alarms, services, clock](bool) {
        // The record is changed before the address space is locked; the shared lock covers only
        // the delivery of the event.
        if (auto event = alarms::follow_tank_level(*alarms, clock.wall_ms())) {
            std::shared_lock guard(services->address_space().mutex());
            services->subscriptions().notify_event(event->source_node, *event);
        }
    };
    co_await tick_while_clients(alarm_period, tick, std::move(stop), std::move(link), std::move(steps),
                                "opc_engine::sim::alarms", "simulator alarm task stopped");
}

}  // namespace opc_engine::sim
