#include <opc_engine/sim/supervisor.hpp>

#include <opc_engine/sim/plant_nodes.hpp>

#include <hvx_core/log.hpp>

#include <asio/experimental/awaitable_operators.hpp>

#include <fmt/format.h>

#include <filesystem>

namespace opc_engine::sim {

namespace async = hvx_core::async;
namespace fs = std::filesystem;

namespace {

constexpr const char* faults_log_target = "opc_engine::sim::faults";

// The pause before a server that ended by itself is started again: doubled after each end that
// came soon after its start, back to the first once a server has run for a while.
constexpr std::chrono::seconds first_backoff{1};
constexpr std::chrono::seconds longest_backoff{30};
constexpr std::chrono::seconds steady_run{60};

// A queued command, a start asked for by the front-end, or the end of the running server; nothing
// is taken until one is ready. A ready answer leaves no waker armed in any of them.
struct SupervisorWake {
    hvx_core::Receiver<SupervisorCommand>& commands;
    hvx_core::ChangeNotice* start;                // null: no start is to be taken now
    hvx_core::WatchReceiver<bool>* server_ended;  // null: no server runs
    bool start_taken = false;

    bool arm(std::function<void()> waker) {
        if (commands.arm(waker)) return true;
        if (server_ended && server_ended->arm(waker)) {
            disarm();
            return true;
        }
        if (start && start->arm(std::move(waker))) {
            start_taken = true;
            disarm();
            return true;
        }
        return false;
    }
    void disarm() {
        commands.disarm();
        if (server_ended) server_ended->disarm();
        if (start) start->disarm();
    }
};

class Supervisor {
public:
    Supervisor(std::optional<RunningServer> server, std::shared_ptr<const SimShared> shared, std::shared_ptr<SimControl> control)
        : server_(std::move(server)), shared_(std::move(shared)), control_(std::move(control)), link_(*shared_->server_link) {}

    asio::awaitable<void> run(hvx_core::Receiver<SupervisorCommand>& commands) {
        using namespace asio::experimental::awaitable_operators;
        for (;;) {
            auto got = commands.try_recv();
            if (got.status == hvx_core::RecvStatus::Disconnected) break;
            if (got) {
                if (std::holds_alternative<StopSupervisor>(*got.value)) break;
                const bool stop = co_await fault_switch(std::get<FaultSwitch>(*got.value).sequence, commands);
                if (stop) break;
                continue;
            }
            if (server_ && server_->server_task.finished()) {
                co_await server_ended();
                continue;
            }
            const bool may_start = !server_ && !retry_at_ && link_.start_on_first_client.load();
            auto ended = server_ ? server_->server_task.ended() : hvx_core::WatchReceiver<bool>{};
            SupervisorWake source{commands, may_start ? &link_.start_request : nullptr, server_ ? &ended : nullptr};
            if (retry_at_) {
                const auto first = co_await (calmly(async::wait_ready(source, std::nullopt)) ||
                                             calmly(sleep_until(*shared_->hooks.clock, *retry_at_)));
                if (first.index() == 0 && std::get<0>(first) == async::Wake::Cancelled) co_return;
                if (first.index() == 1) {
                    if (!std::get<1>(first)) co_return;
                    co_await start_again();
                }
                continue;
            }
            const auto wake = co_await async::wait_ready(source, std::nullopt);
            if (wake == async::Wake::Cancelled) co_return;  // the runtime is ending
            if (source.start_taken) co_await first_client_start();
        }
        co_await stop();
    }

private:
    asio::awaitable<void> first_client_start() {
        const Tuning want = tuning_of(control_->faults.load());
        auto started = co_await start_server(shared_, faults_of(control_), want);
        if (!started) {
            HVX_WARN(faults_log_target, "simulator server did not start", {"error", started.error()});
            publish_status([&](ServerStatus& s) { s.last_error = started.error(); });
            co_return;
        }
        HVX_INFO(faults_log_target, "simulator server started for its first client", {"nodes", started->nodes});
        keep(std::move(*started));
        publish_status([](ServerStatus& s) { s.last_error.reset(); });
    }

    // The server's run ended while nobody stopped it: clients wait at the front (up to their own
    // bound) for the server that is started again after the pause.
    asio::awaitable<void> server_ended() {
        const auto& end = *server_->run_end;
        const std::string why = end.finished && end.error ? *end.error : std::string("its task ended");
        const auto& clock = *shared_->hooks.clock;
        if (clock.now() - started_at_ >= steady_run) backoff_ = first_backoff;
        const auto pause = backoff_;
        backoff_ = std::min<std::chrono::seconds>(backoff_ * 2, longest_backoff);
        HVX_WARN(faults_log_target, "simulator server ended by itself; starting it again", {"error", why},
                 {"pause_ms", std::chrono::duration_cast<std::chrono::milliseconds>(pause).count()});
        link_.server_state.send(std::nullopt);
        co_await stop_current();
        link_.start_on_first_client.store(true);
        retry_at_ = clock.now() + pause;
        publish_status([&](ServerStatus& s) { s.last_error = fmt::format("simulator server ended: {}", why); });
    }

    asio::awaitable<void> start_again() {
        retry_at_.reset();
        const Tuning want = tuning_of(control_->faults.load());
        auto started = co_await start_server(shared_, faults_of(control_), want);
        if (!started) {
            HVX_WARN(faults_log_target, "simulator server did not start", {"error", started.error()});
            retry_at_ = shared_->hooks.clock->now() + backoff_;
            backoff_ = std::min<std::chrono::seconds>(backoff_ * 2, longest_backoff);
            publish_status([&](ServerStatus& s) { s.last_error = started.error(); });
            co_return;
        }
        HVX_INFO(faults_log_target, "simulator server started again", {"nodes", started->nodes});
        keep(std::move(*started));
        publish_status([](ServerStatus& s) { s.last_error.reset(); });
    }

    // True when a stop request came in while coalescing.
    asio::awaitable<bool> fault_switch(std::uint64_t seq, hvx_core::Receiver<SupervisorCommand>& commands) {
        for (;;) {
            auto queued = commands.try_recv();
            if (!queued) break;
            if (std::holds_alternative<StopSupervisor>(*queued.value)) co_return true;
            seq = std::max(seq, std::get<FaultSwitch>(*queued.value).sequence);
        }
        const Tuning want = tuning_of(control_->faults.load());
        const auto applied = [seq](ServerStatus& s) { s.applied = std::max(s.applied, seq); };
        if (!server_ && link_.start_on_first_client.load()) {
            // The first client's server is built with the faults of that moment.
            publish_status(applied);
            co_return false;
        }
        if (server_ && server_->tuning == want) {
            refresh_values();
            publish_status(applied);
            co_return false;
        }
        link_.server_state.send(std::nullopt);
        if (server_ && server_->tuning.reject_clients && !want.reject_clients) forget_rejected_clients(shared_->pki_dir);
        co_await stop_current();
        auto started = co_await start_server(shared_, faults_of(control_), want);
        if (!started) {
            HVX_WARN(faults_log_target, "simulator did not restart", {"error", started.error()});
            publish_status([&](ServerStatus& s) {
                applied(s);
                s.last_error = started.error();
            });
            co_return false;
        }
        HVX_INFO(faults_log_target, "simulator restarted for a fault switch", {"want", debug_text(want)});
        keep(std::move(*started));
        publish_status([&](ServerStatus& s) {
            applied(s);
            ++s.restarts;
            s.last_error.reset();
        });
        co_return false;
    }

    // The value faults take effect at once instead of at the generator's next tick.
    void refresh_values() {
        const auto entry = control_->server();
        if (!entry || !entry->plant || !entry->plant->model() || !entry->services) return;
        const auto now = static_cast<std::int64_t>(freeze_instant(shared_->setup->clock.wall_ms()));
        entry->plant->model()->tick(entry->services->address_space(), now, true);
    }

    void keep(RunningServer started) {
        started_at_ = shared_->hooks.clock->now();
        retry_at_.reset();
        control_->set_server(server_entry(started));
        link_.start_on_first_client.store(false);
        link_.set_adopter(shared_->hooks.run ? nullptr : started.server.server);
        link_.server_state.send(started.address);
        server_ = std::move(started);
    }

    asio::awaitable<void> stop_current() {
        (void)control_->take_server();
        link_.set_adopter(nullptr);
        if (!server_) co_return;
        auto old = std::move(*server_);
        server_.reset();
        co_await stop_server(std::move(old), *shared_->hooks.clock);
    }

    asio::awaitable<void> stop() {
        link_.server_state.send(std::nullopt);
        co_await stop_current();
        publish_status([](ServerStatus& s) { s.stopped = true; });
    }

    template <class F>
    void publish_status(F&& change) {
        control_->server_status.modify([&](ServerStatus& s) {
            change(s);
            ++s.revision;
        });
    }

    std::optional<RunningServer> server_;
    std::shared_ptr<const SimShared> shared_;
    std::shared_ptr<SimControl> control_;
    ServerLink& link_;
    // After a server ended by itself: when the next one starts, and the pause after that.
    std::optional<StepTime> retry_at_;
    std::chrono::seconds backoff_ = first_backoff;
    StepTime started_at_{};
};

}  // namespace

std::shared_ptr<ServerEntry> server_entry(const RunningServer& server) {
    auto entry = std::make_shared<ServerEntry>();
    entry->server = server.server.server;
    entry->services = server.server.services;
    entry->plant = server.server.plant;
    entry->link = server.server_link;
    entry->task = server.server_task;
    return entry;
}

void forget_rejected_clients(const fs::path& pki_dir) {
    for (const fs::path& folder : {pki_dir / "rejected", pki_dir / "rejected" / "certs"}) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (fs::is_regular_file(it->path(), kind)) fs::remove(it->path(), kind);
        }
    }
}

asio::awaitable<void> supervisor(std::optional<RunningServer> server, std::shared_ptr<const SimShared> shared,
                                 std::shared_ptr<SimControl> control, hvx_core::Receiver<SupervisorCommand> commands) {
    Supervisor body(std::move(server), std::move(shared), std::move(control));
    co_await body.run(commands);
}

}  // namespace opc_engine::sim
