#include <opc_engine/sim/server_start.hpp>

#include <opc_engine/sim/log_target.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

#include <ua/server/server.hpp>

#include <hvx_core/log.hpp>

#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <chrono>

namespace opc_engine::sim {

namespace async = hvx_core::async;

namespace {

constexpr std::chrono::milliseconds ready_poll{2};

asio::awaitable<std::optional<std::string>> stack_run(std::shared_ptr<ua::server::Server> server,
                                                      std::shared_ptr<asio::ip::tcp::acceptor> listener,
                                                      hvx_core::WatchReceiver<bool>) {
    co_await server->run(*listener);
    if (const auto& refused = server->refusal(); !refused) co_return refused.error().text;
    co_return std::nullopt;
}

// The server task: the listener lives in it and closes when it ends.
asio::awaitable<void> server_body(ServerRun run, std::shared_ptr<ua::server::Server> server,
                                  std::shared_ptr<asio::ip::tcp::acceptor> listener, hvx_core::WatchReceiver<bool> stop,
                                  std::shared_ptr<ServerRunEnd> end) {
    auto error = co_await run(std::move(server), std::move(listener), std::move(stop));
    end->error = std::move(error);
    end->finished = true;
}

asio::ip::address private_address(const asio::ip::address& front) {
    if (front.is_v6()) return asio::ip::address_v6::loopback();
    return asio::ip::address_v4::loopback();
}

}  // namespace

Tuning tuning_of(FaultSet faults) {
    return Tuning{faults.has(Fault::ReviseSampling), faults.has(Fault::ShortTokenLifetime),
                  faults.has(Fault::ExpiredCertificate), faults.has(Fault::RejectClientCertificates)};
}

std::string debug_text(const Tuning& t) {
    return fmt::format("Tuning {{ revise_sampling: {}, short_token: {}, expired_certificate: {}, reject_clients: {} }}",
                       t.revise_sampling, t.short_token, t.expired_certificate, t.reject_clients);
}

asio::awaitable<hvx_core::Result<RunningServer>> start_server(std::shared_ptr<const SimShared> shared,
                                                              std::shared_ptr<const FaultState> faults, Tuning tuning) {
    auto executor = co_await asio::this_coro::executor;
    const StepClock& clock = *shared->hooks.clock;
    auto listener = std::make_shared<asio::ip::tcp::acceptor>(executor);
    const asio::ip::tcp::endpoint wanted{private_address(shared->address), 0};
    std::error_code ec;
    if (listener->open(wanted.protocol(), ec); !ec) listener->bind(wanted, ec);
    if (!ec) listener->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) co_return hvx_core::fail(io_error("binding the server's listening socket", ec.message()));
    const auto address = listener->local_endpoint(ec);
    if (ec) co_return hvx_core::fail(io_error("reading the bound address", ec.message()));

    auto built = build_server(shared->setup, tuning, faults);
    if (!built) co_return std::unexpected(built.error());  // the listener closes with this frame

    RunningServer running;
    running.address = address;
    running.server = std::move(*built);
    running.stop_token = std::make_shared<StopToken>(false);
    auto end = std::make_shared<ServerRunEnd>();
    running.run_end = end;
    running.server_link = shared->server_link;
    running.tuning = tuning;
    ServerRun run = shared->hooks.run ? shared->hooks.run : ServerRun(stack_run);
    running.server_task = async::TaskHandle::spawn(
        executor, server_body(std::move(run), running.server.server, std::move(listener), running.stop_token->subscribe(), end),
        log_target, "simulator server");

    // The port reads 0 until the server accepts on its listener; the server task runs first.
    co_await asio::post(executor, asio::use_awaitable);
    auto& port = running.server.server->listening_port();
    const auto deadline = clock.now() + server_ready_bound;
    bool listening = false;
    for (;;) {
        if (running.server_task.finished()) break;
        if (port.load() != 0) {
            listening = true;
            break;
        }
        if (clock.now() >= deadline) break;
        const bool slept = co_await sleep_until(clock, std::min(clock.now() + ready_poll, deadline));
        if (!slept) break;
    }
    if (!listening) {
        running.server_task.abort();
        (void)co_await running.server_task.join_for(server_stop_budget);
        const std::string why = end->finished && end->error ? *end->error : std::string("the server did not start");
        co_return hvx_core::fail(start_error(why));
    }
    // Clients dial the front, so the endpoints name its port.
    port.store(shared->port);

    const auto& services = running.server.services;
    if (shared->hooks.background_tasks) {
        running.generator_task = async::TaskHandle::spawn(
            executor,
            generator_task(running.server.plant, services, running.stop_token, shared->server_link, shared->setup->clock,
                           shared->hooks.clock),
            log_target, "simulator generator");
        running.alarm_task = async::TaskHandle::spawn(
            executor,
            alarm_task(shared->alarms, services, running.stop_token, shared->server_link, shared->setup->clock,
                       shared->hooks.clock),
            log_target, "simulator alarm task");
    }
    running.nodes = running.server.plant->model()->tally.nodes;
    co_return running;
}

asio::awaitable<void> stop_server(RunningServer server, const StepClock& clock) {
    const auto deadline = clock.now() + server_stop_budget;
    server.stop_token->send(true);
    if (server.server.server) server.server.server->stop();
    const bool ended = co_await join_until(server.server_task, clock, deadline);
    if (!ended) {
        HVX_WARN(log_target, "simulator server did not stop in time; aborting it");
        server.server_task.abort();
    } else if (!server.run_end->finished) {
        HVX_WARN(log_target, "simulator server task failed", {"error", "the server task failed or was cancelled"});
    } else if (server.run_end->error) {
        HVX_WARN(log_target, "simulator server ended with an error", {"error", *server.run_end->error});
    }
    server.generator_task.abort();
    server.alarm_task.abort();
}

}  // namespace opc_engine::sim
