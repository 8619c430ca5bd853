/*
 * Opens the bench broker's listeners, starts its tasks and the simulated clients on the caller's
 * executor, and turns fault switches into changes of shared state or broker messages. `start`
 * checks the settings, binds the ports, then builds the broker core and hands it to the tasks and
 * the returned `Simulator`. Two locks divide the state: the simulator's guards the fault set and
 * the edge node's data, the broker core's guards sessions and roles. Functions here that need both
 * take them one after the other, in separate scopes.
 */
#include <mqtt_engine/sim/sim.hpp>

#include <mqtt_engine/sim/edge_node.hpp>
#include <mqtt_engine/sim/json_publisher.hpp>

#include <mqtt_core/encode.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/host_port.hpp>

#include <asio/io_context.hpp>
#include <asio/require.hpp>

#include <fmt/format.h>

namespace mqtt_engine::sim {
namespace {

using broker::BrokerCore;
using broker::Clock;

constexpr std::string_view broker_version = "halvex-sim 0.2.0";
// Switching the storm on and off walks the same 200 topic names, so switching it off reaches each
// topic that switching it on filled.
constexpr int storm_topics = 200;

hvx_core::Result<asio::ip::tcp::acceptor> bind_listener(const asio::any_io_executor& executor,
                                                         const asio::ip::tcp::endpoint& at) {
    asio::ip::tcp::acceptor acceptor(executor);
    // Each step runs only while `ec` is clear, so the message carries the first failure. Address
    // reuse is set before the bind because it has to be in place when the address is claimed.
    std::error_code ec;
    acceptor.open(at.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return hvx_core::fail(fmt::format("{}:{}: {}", at.address().to_string(), at.port(), ec.message()));
    return acceptor;
}

// Anyone who can reach a broker beyond this computer can use it, so such an address must be
// confirmed and must come with credentials or TLS.
hvx_core::Result<void> check_listen_address(const SimConfig& config) {
    if (config.listen.address().is_loopback()) return {};
    if (!config.confirm_non_loopback)
        return hvx_core::fail(fmt::format("{} is not a loopback address; listening there needs confirmation",
                                          config.listen.address().to_string()));
    if (!config.credentials && !config.tls)
        return hvx_core::fail(fmt::format("listening on {} needs a user name and password or TLS",
                                          config.listen.address().to_string()));
    return {};
}

// The JSON value of storm topic i: ((37 × i) mod 1000) / 10, whole numbers without a fraction.
std::string storm_payload(int i) {
    // Whole tenths avoid floating-point text: i = 28 gives 1036 mod 1000 = 36 and prints 3.6,
    // while i = 30 gives 110 and prints 11.
    const int tenths = (37 * i) % 1000;
    if (tenths % 10 == 0) return fmt::format("{{\"v\":{}}}", tenths / 10);
    return fmt::format("{{\"v\":{}.{}}}", tenths / 10, tenths % 10);
}

// The I/O context behind a runtime's executor, with or without tracked work; none for any other.
asio::io_context* io_context_of(const asio::any_io_executor& executor) {
    using Plain = asio::io_context::executor_type;
    using Tracked = std::decay_t<decltype(asio::require(std::declval<Plain>(), asio::execution::outstanding_work.tracked))>;
    // `target` answers only for the exact type stored, and requiring tracked work changes the
    // executor's type, so both forms are asked for.
    if (const auto* e = executor.target<Plain>()) return &e->context();
    if (const auto* e = executor.target<Tracked>()) return &e->context();
    return nullptr;
}

// Sends connected clients away and forgets the sessions, offline ones included. The broker then
// counts as down for `restart_delay_ms`.
void restart_broker(BrokerCore& core) {
    std::lock_guard lock(core.mutex);
    auto& state = core.state;
    for (auto& [id, session] : state.sessions) {
        if (!session.link) continue;
        // MQTT 3.1.1 has no DISCONNECT from the server, so those clients only see the connection
        // end. For version 5 the packet is handed over before the kick.
        if (session.version == mqtt_core::Version::V5) {
            mqtt_core::Disconnect bye{0x8B, {}};
            bye.props.push_back(mqtt_core::ReasonString{"broker restarting"});
            if (auto bytes = mqtt_core::encode_packet(bye, mqtt_core::Version::V5)) session.link->send(*bytes);
        }
        session.link->kick();
    }
    state.sessions.clear();
    state.shared_cursors.clear();
    state.down_until = Clock::now() + std::chrono::milliseconds(core.config.restart_delay_ms);
}

}  // namespace

hvx_core::Result<std::unique_ptr<engine::BenchSim>> start(const std::shared_ptr<const SimConfig>& config,
                                                         asio::any_io_executor executor) {
    if (!config) return hvx_core::fail("no simulator settings");
    if (auto ok = check_listen_address(*config); !ok) return hvx_core::fail(ok.error());
    // The accept loops need the context itself, so an executor of another kind is refused before a
    // port is opened.
    asio::io_context* runtime = io_context_of(executor);
    if (!runtime) return hvx_core::fail("the bench broker runs only on an I/O context");
    auto main = bind_listener(executor, config->listen);
    if (!main) return hvx_core::fail(main.error());
    std::optional<asio::ip::tcp::acceptor> plain;
    if (config->tls) {
        // With TLS on the main port, a second listener without TLS opens on a loopback port the
        // system picks. Both are bound before the first task starts, so a failed bind leaves no
        // task behind.
        auto bound = bind_listener(executor, {asio::ip::make_address_v4("127.0.0.1"), 0});
        if (!bound) return hvx_core::fail(bound.error());
        plain = std::move(*bound);
    }
    // The endpoints are read back from the sockets because a configured port 0 becomes a real one
    // only at the bind, and they are read before the acceptors are moved into their tasks.
    const auto listen_address = main->local_endpoint();
    const auto clients_address = plain ? plain->local_endpoint() : listen_address;
    auto core = std::make_shared<BrokerCore>(*config, listen_address, clients_address);
    core->add_task(engine::spawn_task(executor, broker::accept_loop(*runtime, std::move(*main), core, config->tls),
                                      "bench broker listener"));
    core->add_task(engine::spawn_task(executor, broker::deadline_sweep(core), "bench broker deadlines"));
    if (plain)
        core->add_task(engine::spawn_task(executor, broker::accept_loop(*runtime, std::move(*plain), core, nullptr),
                                          "bench broker plain listener"));
    if (config->sys_interval_ms != 0) {
        // The version is retained, so a client that subscribes later still receives it.
        core->handle(broker::own_message("$SYS/broker/version", broker_version, true));
        core->add_task(engine::spawn_task(executor, broker::sys_publisher(core), "bench broker $SYS"));
    }
    auto shared = std::make_shared<SimShared>(core);
    return std::unique_ptr<engine::BenchSim>(std::make_unique<Simulator>(executor, std::move(shared)));
}

Simulator::Simulator(asio::any_io_executor executor, std::shared_ptr<SimShared> shared)
    : executor_(std::move(executor)), shared_(std::move(shared)) {
    if (!shared_->core->config.simulated_clients) return;
    clients_.push_back(engine::spawn_task(executor_, edge_node(shared_), "simulated edge node"));
    clients_.push_back(engine::spawn_task(executor_, json_publisher(shared_, 1), "simulated JSON publisher 1"));
    clients_.push_back(engine::spawn_task(executor_, json_publisher(shared_, 2), "simulated JSON publisher 2"));
}

// Both stop flags are set before the tasks they concern are aborted, the simulated clients' first
// and the broker's after.
Simulator::~Simulator() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
    }
    for (auto& task : clients_) task.abort();
    auto& core = *shared_->core;
    {
        std::lock_guard lock(core.mutex);
        core.state.stopped = true;
    }
    core.abort_tasks();
    core.live.stop_all();
}

std::uint16_t Simulator::port() const { return shared_->core->listen_address.port(); }

void Simulator::set_fault(SimFault fault, bool on) { control(executor_, shared_, fault, on); }

SimStatus Simulator::status() const { return sim::status(*shared_); }

// The fault set is updated in its own scope, which releases the simulator lock before the broker
// is touched.
void control(const asio::any_io_executor& executor, const std::shared_ptr<SimShared>& shared, SimFault fault, bool on) {
    {
        std::lock_guard lock(shared->mutex);
        if (on)
            shared->faults.insert(fault);
        else
            shared->faults.erase(fault);
    }
    auto& core = *shared->core;
    switch (fault) {
        case SimFault::KillEdgeNode:
            // The flag changes before the notice, so a task woken by it finds the new value.
            shared->kill_switch = on;
            shared->kill_switch_changed.notify();
            break;
        case SimFault::RetainedStorm:
            // A retained message with an empty payload removes the topic's retained message, which
            // is how switching off clears the storm.
            for (int i = 0; i < storm_topics; ++i)
                core.handle(broker::own_message(fmt::format("bench/storm/sensor-{}", i), on ? storm_payload(i) : "", true));
            break;
        case SimFault::BrokerRestart:
            // Switching off removes the fault entry above but does not shorten a pause already
            // running.
            if (!on) break;
            restart_broker(core);
            core.add_task(engine::spawn_task(
                executor, end_restart(shared, std::chrono::milliseconds(core.config.restart_delay_ms)), "bench broker restart"));
            break;
        default:
            break;  // the slow consumer is the engine's business; the others are read by the simulated clients
    }
}

// `shared` is taken by value because the coroutine outlives the call in `control` and must keep
// the state alive while it sleeps.
asio::awaitable<void> end_restart(std::shared_ptr<SimShared> shared, std::chrono::milliseconds delay) {
    const bool slept = co_await hvx_core::async::sleep_for(delay);
    // A sleep that was cut short leaves the fault entry as it is.
    if (!slept) co_return;
    std::lock_guard lock(shared->mutex);
    shared->faults.erase(SimFault::BrokerRestart);
}

void register_role(broker::BrokerCore& core, std::string client_id, std::string role) {
    std::lock_guard lock(core.mutex);
    // A second registration of an id replaces its role. Roles are kept apart from sessions, so
    // `restart_broker` leaves them in place.
    core.state.roles[std::move(client_id)] = std::move(role);
}

// Broker figures and simulator figures are taken one after the other, so they may differ by a
// moment. The faults come out ascending because the set is ordered, and `bd_seq` reads 0 both
// before a first connection and for a real 0.
SimStatus status(SimShared& shared) {
    broker::BrokerStats stats = shared.core->stats();
    SimStatus out;
    {
        std::lock_guard lock(shared.mutex);
        out.faults.assign(shared.faults.begin(), shared.faults.end());
        out.bd_seq = shared.last_bd_seq.value_or(0);
        out.edge_online = shared.edge_online;
    }
    const auto& at = shared.core->listen_address;
    out.broker_url = fmt::format("{}://{}", shared.core->config.tls ? "mqtts" : "mqtt",
                                 hvx_core::host_port(at.address().to_string(), at.port()));
    out.listen_address = at;
    out.clients = std::move(stats.clients);
    out.retained_topics = std::move(stats.retained_topics);
    out.waiting = std::move(stats.waiting);
    out.messages = stats.messages;
    out.dropped = stats.dropped;
    out.restarting = stats.restarting;
    return out;
}

}  // namespace mqtt_engine::sim
