// The bench simulator: the bench broker on a local port, its $SYS statistics and the faults a user
// switches on to provoke what a client must survive. Everything runs on the engine's runtime.
#pragma once

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/sim/broker_core.hpp>
#include <mqtt_engine/sim/sim_fault.hpp>

#include <hvx_core/change_notice.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mqtt_engine::sim {

// What the simulator's tasks and the engine share.
struct SimShared {
    explicit SimShared(std::shared_ptr<broker::BrokerCore> core) : core(std::move(core)) {}

    std::shared_ptr<broker::BrokerCore> core;
    bool kill_switch = false;
    hvx_core::ChangeNotice kill_switch_changed;

    std::mutex mutex;  // the simulator lock; never held together with the broker's
    std::set<SimFault> faults;
    std::uint8_t bd_seq_counter = 0;
    // The bdSeq of the edge node's latest connection: the counter alone cannot tell 255 (counter
    // wrapped to 0) from "never connected".
    std::optional<std::uint8_t> last_bd_seq;
    bool edge_online = false;
    bool stopped = false;
};

// The running simulator; destroying it stops it.
class Simulator final : public engine::BenchSim {
public:
    Simulator(asio::any_io_executor executor, std::shared_ptr<SimShared> shared);
    ~Simulator() override;

    std::uint16_t port() const override;
    void set_fault(SimFault fault, bool on) override;
    SimStatus status() const override;
    const std::shared_ptr<SimShared>& shared() const { return shared_; }

private:
    asio::any_io_executor executor_;
    std::shared_ptr<SimShared> shared_;
    std::vector<engine::TaskHandle> clients_;  // the edge node and the JSON publishers
};

// Binds the listeners and starts the broker's tasks; the error is the text after "the simulator did
// not start: ". Fits `engine::SimStarter`.
hvx_core::Result<std::unique_ptr<engine::BenchSim>> start(const std::shared_ptr<const SimConfig>& config,
                                                         asio::any_io_executor executor);

// Switches one fault; ids without a meaning are kept in the set and do nothing.
void control(const asio::any_io_executor& executor, const std::shared_ptr<SimShared>& shared, SimFault fault, bool on);

// Ends a broker restart's fault entry after the pause.
asio::awaitable<void> end_restart(std::shared_ptr<SimShared> shared, std::chrono::milliseconds delay);

SimStatus status(SimShared& shared);

// Names what a simulated client is in the status's client rows (under the broker core's lock).
void register_role(broker::BrokerCore& core, std::string client_id, std::string role);

}  // namespace mqtt_engine::sim

namespace mqtt_engine::sim::broker {

// Accepts connections forever and starts a connection task for each; closes new ones at once during
// a restart pause. When the broker already serves its most clients (`BrokerCore::connection_cap`), a
// new one takes the place of the oldest still awaiting its CONNECT, or is closed when there is none.
// The clients' sockets are bound to `runtime`, the context the listener runs on.
asio::awaitable<void> accept_loop(asio::io_context& runtime, asio::ip::tcp::acceptor listener,
                                  std::shared_ptr<BrokerCore> core, std::shared_ptr<asio::ssl::context> tls);

// How late the broker may notice a silent client (or a stalled handshake) at most.
inline constexpr std::chrono::milliseconds deadline_sweep_period{100};

// Ends the connections whose deadline passed, every `deadline_sweep_period`.
asio::awaitable<void> deadline_sweep(std::shared_ptr<BrokerCore> core);

// Publishes the $SYS statistics every `sys_interval_ms`.
asio::awaitable<void> sys_publisher(std::shared_ptr<BrokerCore> core);

// A message of the broker's own: no publisher, no properties, no expiry.
BrokerMessage own_message(std::string topic, std::string_view payload, bool retain);

}  // namespace mqtt_engine::sim::broker
