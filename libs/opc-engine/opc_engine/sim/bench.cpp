/*
 * Builds one bench run and takes it down again. Starting goes from the bound listener to the PKI
 * folder, the setup record, the server and then the coroutines on the caller's runtime, each step
 * using what the one before produced. The coroutines share ownership of their state and do not
 * point at the run itself. Stopping sets a flag, wakes the timers and closes the listeners, after
 * which the coroutines end by themselves on the runtime.
 */
#include <opc_engine/sim/bench.hpp>

#include <opc_engine/sim/log_target.hpp>
#include <opc_engine/sim/loopback_forwarder.hpp>
#include <opc_engine/sim/loopback_listener.hpp>
#include <opc_engine/sim/temporary_pki.hpp>
#include <opc_engine/sim/timing.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <shared_mutex>

namespace opc_engine::sim {

namespace fs = std::filesystem;

namespace {

// Waits made with this return their error code as a value, so a cancelled timer resumes its loop
// normally and does not throw.
constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

}  // namespace

// Shared between the run and its two loops, so the timers outlive the run object while a loop is
// still suspended on them. The flag is a plain bool because stop() is called on the runtime's
// thread, where the loops run too.
struct BenchRun::Tasks {
    explicit Tasks(asio::io_context& io) : generator(io), alarm(io) {}
    asio::steady_timer generator;
    asio::steady_timer alarm;
    bool stopped = false;
};

namespace {

asio::awaitable<void> run_generator(std::shared_ptr<BenchRun::Tasks> tasks,
                                    std::shared_ptr<ua::server::ServiceSet> services,
                                    std::shared_ptr<nodes::PlantNodes> plant, std::shared_ptr<std::atomic<bool>> force,
                                    SimClock clock) {
    auto next = std::chrono::steady_clock::now();
    while (!tasks->stopped) {
        // Adding to the previous due time keeps the steps on a fixed grid: with a 50 ms period, a
        // step that takes 20 ms is followed by a 30 ms wait. After an overrun the due time is
        // already past, so the wait completes at once and the late steps run back to back.
        next += generator_period;
        tasks->generator.expires_at(next);
        co_await tasks->generator.async_wait(use_tuple);
        // The flag can change during the wait, and a cancelled timer also lands here, so it is
        // checked before the plant is touched.
        if (tasks->stopped) break;
        // Reading the force flag also clears it, so one resynchronise() affects one step.
        plant->model()->tick(services->address_space(), clock.wall_ms(), force->exchange(false));
    }
    HVX_DEBUG(log_target, "simulator generator stopped");
}

asio::awaitable<void> run_alarm_task(std::shared_ptr<BenchRun::Tasks> tasks,
                                     std::shared_ptr<ua::server::ServiceSet> services,
                                     std::shared_ptr<alarms::SimAlarms> state, SimClock clock) {
    while (!tasks->stopped) {
        // This wait is counted from the end of the previous round, so late rounds are not caught
        // up, unlike in the generator.
        tasks->alarm.expires_after(alarm_period);
        co_await tasks->alarm.async_wait(use_tuple);
        if (tasks->stopped) break;
        if (auto event = alarms::follow_tank_level(*state, clock.wall_ms())) {
            std::shared_lock guard(services->address_space().mutex());
            services->subscriptions().notify_event(event->source_node, *event);
        }
    }
    HVX_DEBUG(log_target, "simulator alarm task stopped");
}

// The server and its listener live as long as its accept loop.
asio::awaitable<void> serve(std::shared_ptr<ua::server::Server> server, std::shared_ptr<asio::ip::tcp::acceptor> acceptor) {
    co_await server->run(*acceptor);
}

}  // namespace

hvx_core::Result<std::unique_ptr<BenchRun>> BenchRun::start(asio::io_context& io, BenchOptions options,
                                                            std::shared_ptr<FaultState> faults) {
    // Owned from the first line, so every early return runs the destructor, which copes with a run
    // that is only partly filled in.
    std::unique_ptr<BenchRun> run(new BenchRun());
    auto listening = listen_on_loopback(io, options.host, options.port, options.any_port_when_taken);
    if (!listening) return std::unexpected(listening.error());
    auto acceptor = std::move(*listening);

    auto pki_dir = make_temporary_pki_dir();
    if (!pki_dir) return std::unexpected(pki_dir.error());
    auto setup = std::make_shared<SimSetup>();
    setup->host = options.host;
    // The port comes from the bound listener and not from the options: with port 0, or when
    // another port was taken instead, the two differ, and the address below must carry the real
    // one.
    setup->port = acceptor->local_endpoint().port();
    setup->endpoint_address = endpoint_address(options.host, setup->port);
    setup->pki_dir = *pki_dir;
    setup->alarm_state = alarms::new_alarms(options.tank_mode, options.clock.wall_ms());
    setup->monitored_items_per_call = options.monitored_items_per_call;
    setup->trust_clients = options.trust_clients;
    setup->password_policy_none = options.password_policy_none;
    setup->endpoints = options.endpoints;
    setup->access = options.access;
    setup->login = generate_login();
    setup->clock = options.clock;
    // Stored before the server is built, because the destructor finds the folder to remove through
    // it.
    run->setup_ = setup;
    auto built = build_server(setup, options.tuning, std::move(faults));
    if (!built) return std::unexpected(built.error());  // the destructor removes the PKI folder
    run->built_ = std::move(*built);
    run->acceptor_ = std::move(acceptor);
    run->tasks_ = std::make_shared<Tasks>(io);

    asio::co_spawn(io, serve(run->built_.server, run->acceptor_), hvx_core::logged(log_target, "bench server"));
    const auto bound = run->acceptor_->local_endpoint();
    // The second listener is optional: without it the run goes on with the requested host alone.
    if ((run->other_family_ = listen_on_other_loopback(io, bound)))
        asio::co_spawn(io, loopback_forwarder(run->other_family_, bound), hvx_core::logged(log_target, "loopback forwarder"));
    if (options.run_tasks) {
        // The loops get shared pointers to the flag, the timers and the services, so none of them
        // depends on the run's address.
        asio::co_spawn(io, run_generator(run->tasks_, run->built_.services, run->built_.plant, run->force_, options.clock),
                       hvx_core::logged(log_target, "simulator generator"));
        asio::co_spawn(io, run_alarm_task(run->tasks_, run->built_.services, setup->alarm_state, options.clock),
                       hvx_core::logged(log_target, "simulator alarm task"));
    }
    HVX_INFO(log_target, "simulator started", {"url", setup->endpoint_address}, {"nodes", run->built_.plant->model()->tally.nodes},
             {"user", setup->login.user_name});
    return run;
}

std::optional<asio::ip::tcp::endpoint> BenchRun::other_family_endpoint() const {
    std::error_code ec;
    if (!other_family_ || !other_family_->is_open()) return std::nullopt;
    auto endpoint = other_family_->local_endpoint(ec);
    if (ec) return std::nullopt;
    return endpoint;
}

void BenchRun::stop() {
    // The destructor calls this again after an explicit stop, and the second call does nothing.
    if (stopped_) return;
    stopped_ = true;
    // Absent when start() failed before the timers were made.
    if (tasks_) {
        // Cancelling does not reach a wait that has already expired with its handler queued; the
        // flag ends the loop in that case too.
        tasks_->stopped = true;
        tasks_->generator.cancel();
        tasks_->alarm.cancel();
    }
    if (other_family_) {
        std::error_code ignored;
        other_family_->close(ignored);  // the relays under way run on until their connections end
    }
    if (built_.server) built_.server->stop();
}

BenchRun::~BenchRun() {
    stop();
    // There is no setup when the listener or the folder could not be made, and so nothing to
    // remove.
    if (setup_ && !setup_->pki_dir.empty()) hvx_core::remove_private_folder(setup_->pki_dir);
}

}  // namespace opc_engine::sim
