#include <opc_engine/sim/sim_start.hpp>

#include <opc_engine/sim/bench.hpp>
#include <opc_engine/sim/front.hpp>
#include <opc_engine/sim/log_target.hpp>
#include <opc_engine/sim/loopback_forwarder.hpp>
#include <opc_engine/sim/loopback_listener.hpp>
#include <opc_engine/sim/supervisor.hpp>
#include <opc_engine/sim/temporary_pki.hpp>

#include <hvx_core/log.hpp>

#include <asio/this_coro.hpp>

#include <chrono>

namespace opc_engine::sim {

namespace async = hvx_core::async;
namespace fs = std::filesystem;

namespace {

// The bench thread bounds the whole stop; this only keeps the wait finite.
constexpr std::chrono::hours supervisor_join_horizon{1};

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string unbracketed(std::string_view host) {
    while (host.starts_with('[')) host.remove_prefix(1);
    while (host.ends_with(']')) host.remove_suffix(1);
    return std::string(host);
}

hvx_core::Result<std::pair<fs::path, bool>> pki_folder(const SimConfig& config) {
    if (!config.pki_dir) {
        auto made = make_temporary_pki_dir();
        if (!made) return std::unexpected(made.error());
        return std::pair{*made, true};
    }
    std::error_code ec;
    fs::create_directories(*config.pki_dir, ec);
    if (ec) return hvx_core::fail(io_error("creating the PKI directory", ec.message()));
    return std::pair{*config.pki_dir, false};
}

std::shared_ptr<SimSetup> setup_for(const SimConfig& config, const std::string& url_host, std::uint16_t port,
                                    const fs::path& pki_dir, std::shared_ptr<alarms::SimAlarms> alarms) {
    auto setup = std::make_shared<SimSetup>();
    setup->host = config.advertised_host ? trimmed(*config.advertised_host) : url_host;
    setup->port = port;
    setup->endpoint_address = endpoint_address(setup->host, port);
    setup->pki_dir = pki_dir;
    setup->alarm_state = std::move(alarms);
    setup->monitored_items_per_call = config.server_limit;
    setup->trust_clients = config.trust_clients;
    setup->password_policy_none = config.password_policy_none;
    setup->user_cert = config.user_cert;
    setup->endpoints = config.endpoints;
    setup->access = config.access;
    setup->login = generate_login();
    setup->clock = config.clock;
    return setup;
}

}  // namespace

asio::awaitable<hvx_core::Result<SimHandle>> start_simulator(SimConfig config, ServerHooks hooks) {
    auto executor = co_await asio::this_coro::executor;
    auto& io = static_cast<asio::io_context&>(asio::query(executor, asio::execution::context));
    const std::string host = trimmed(config.host);
    if (host.empty()) co_return hvx_core::fail(start_error("host is empty"));
    auto listening = listen_on_loopback(io, unbracketed(host), config.port, config.any_port_when_taken);
    if (!listening) co_return std::unexpected(listening.error());
    auto listener = std::move(*listening);
    std::error_code ec;
    const auto bound = listener->local_endpoint(ec);
    if (ec) co_return hvx_core::fail(io_error("reading the bound address", ec.message()));
    const std::string url_host = unbracketed(host);
    auto pki = pki_folder(config);
    if (!pki) co_return std::unexpected(pki.error());

    SimHandle handle;
    handle.pki_dir = pki->first;
    handle.temporary_pki = pki->second;
    handle.port = bound.port();
    handle.url = endpoint_address(url_host, bound.port());
    const auto wall = config.clock.wall_ms();
    auto link = new_server_link();
    link->start_on_first_client.store(config.on_demand);
    auto shared = std::make_shared<SimShared>();
    shared->url_host = url_host;
    shared->url = handle.url;
    shared->pki_dir = handle.pki_dir;
    shared->server_link = link;
    shared->alarms = alarms::new_alarms(config.tank_alarm, wall);
    shared->faults = FaultSet{static_cast<std::uint16_t>(config.faults.bits & fault_bits_mask)};
    shared->port = bound.port();
    shared->address = bound.address();
    shared->setup = setup_for(config, url_host, bound.port(), handle.pki_dir, shared->alarms);
    shared->hooks = std::move(hooks);
    shared->config = std::move(config);

    auto control = std::make_shared<SimControl>();
    control->url = handle.url;
    for (const Fault fault : all_faults)
        if (shared->faults.has(fault)) control->faults.set(fault, true, wall);
    auto [commands_tx, commands_rx] = hvx_core::channel<SupervisorCommand>();
    control->commands = std::move(commands_tx);
    control->server_link = link;
    handle.control = control;
    handle.alarms = shared->alarms;

    const std::shared_ptr<FaultState> faults(control, &control->faults);
    handle.front = async::TaskHandle::spawn(executor, serve_front(listener, link, faults, shared->hooks.clock), log_target,
                                            "simulator front");
    handle.supervisor = async::TaskHandle::spawn(
        executor, supervisor(std::nullopt, shared, control, std::move(commands_rx)), log_target, "simulator supervisor");
    if (auto other = listen_on_other_loopback(io, bound))
        handle.tasks.push_back(async::TaskHandle::spawn(executor, loopback_forwarder(other, bound), log_target, "loopback forwarder"));
    handle.setup = shared->setup;
    HVX_INFO(log_target, "simulator started", {"url", handle.url}, {"nodes", handle.nodes}, {"pki", handle.pki_dir.string()},
             {"on_demand", shared->config.on_demand});
    co_return handle;
}

asio::awaitable<void> stop_simulator(SimHandle handle) {
    if (handle.control) handle.control->commands.send(StopSupervisor{});
    const bool ended = co_await handle.supervisor.join_for(supervisor_join_horizon);
    // Cut short (the caller's bound passed): the handle goes without a word.
    const bool abandoned = co_await async::cancelled();
    if (abandoned) co_return;
    if (!ended) HVX_WARN(log_target, "simulator supervisor task failed", {"error", "it did not end"});
    for (const auto& task : handle.tasks) task.abort();
    // A stopped simulator takes no more clients.
    handle.front.abort();
    HVX_INFO(log_target, "simulator stopped", {"url", handle.url});
}

}  // namespace opc_engine::sim
