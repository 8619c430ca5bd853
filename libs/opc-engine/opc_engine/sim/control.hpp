// The records that hold one running bench simulator together across threads: the server link
// between the fault front-end, the supervisor and the server's background tasks; the status the
// supervisor publishes; and `SimControl`, through which the UI and the engine drive the simulator
// from their own threads. Every field is safe to use from any thread, except where noted.
#pragma once

#include <opc_engine/sim/fault_state.hpp>

#include <hvx_core/change_notice.hpp>
#include <hvx_core/channel.hpp>
#include <hvx_core/task_handle.hpp>
#include <hvx_core/watch.hpp>

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace ua::server {
class Server;
class ServiceSet;
}
namespace opc_engine::sim::nodes {
class PlantNodes;
}

namespace opc_engine::sim {

// What the supervisor is asked: a fault switch (its sequence number; the faults themselves are
// read from the fault state when it acts), or to stop.
struct FaultSwitch {
    std::uint64_t sequence = 0;
    friend bool operator==(const FaultSwitch&, const FaultSwitch&) = default;
};
struct StopSupervisor {
    friend bool operator==(const StopSupervisor&, const StopSupervisor&) = default;
};
using SupervisorCommand = std::variant<FaultSwitch, StopSupervisor>;

// The simulator's status as its supervisor publishes it.
struct ServerStatus {
    std::optional<std::string> last_error;  // of the last failed start or restart; cleared by the next success
    std::uint64_t revision = 0;             // raised with every publication, and by the engine with every switch
    std::uint64_t applied = 0;              // the highest switch sequence number dealt with; never falls
    std::uint32_t restarts = 0;             // successful restarts for fault switches
    bool stopped = false;                   // the supervisor ended on a stop request
};

// While the supervisor runs, a switch is pending until it has dealt with the latest one.
constexpr bool switch_pending(const ServerStatus& status, std::uint64_t switch_count) {
    return !status.stopped && status.applied < switch_count;
}

// Between the front-end, the supervisor and the server's background tasks.
struct ServerLink {
    // The running server's private listening address; none while no server runs.
    hvx_core::WatchSender<std::optional<asio::ip::tcp::endpoint>> server_state{std::nullopt};
    // Client connections the front-end accepted; the background tasks wait for the first.
    hvx_core::WatchSender<std::uint64_t> client_count{0};
    // The front-end's request to start the server; one signal is kept while nobody waits.
    hvx_core::ChangeNotice start_request;
    // The server starts with its first client, not with the simulator.
    std::atomic<bool> start_on_first_client{false};

    // The running server, which takes the front-end's clients over instead of a relay to its
    // listener; none while none runs, or when its run is not the stack's own.
    std::shared_ptr<ua::server::Server> adopter() const {
        std::lock_guard guard(adopter_lock_);
        return adopter_;
    }
    void set_adopter(std::shared_ptr<ua::server::Server> server) {
        std::lock_guard guard(adopter_lock_);
        adopter_ = std::move(server);
    }

private:
    mutable std::mutex adopter_lock_;
    std::shared_ptr<ua::server::Server> adopter_;
};

std::shared_ptr<ServerLink> new_server_link();

// The running server as the `SimControl` shows it: shares of its server, its plant and its link,
// and its task, which the holder may abort (on the simulator's runtime only).
struct ServerEntry {
    std::shared_ptr<ua::server::Server> server;
    std::shared_ptr<ua::server::ServiceSet> services;  // its address space and subscriptions
    std::shared_ptr<nodes::PlantNodes> plant;
    std::shared_ptr<ServerLink> link;
    hvx_core::async::TaskHandle task;
};

struct SimControl {
    std::string url;  // set before the control is shared; never changed after
    FaultState faults;
    hvx_core::Sender<SupervisorCommand> commands;
    hvx_core::WatchSender<ServerStatus> server_status{ServerStatus{}};
    // Fault switches that changed the set; the number of the latest is its sequence number.
    std::atomic<std::uint64_t> switch_count{0};
    std::shared_ptr<ServerLink> server_link;

    // The running server, if any.
    std::shared_ptr<ServerEntry> server() const {
        std::lock_guard guard(server_lock_);
        return server_;
    }
    void set_server(std::shared_ptr<ServerEntry> entry) {
        std::lock_guard guard(server_lock_);
        server_ = std::move(entry);
    }
    std::shared_ptr<ServerEntry> take_server() {
        std::lock_guard guard(server_lock_);
        return std::exchange(server_, nullptr);
    }

    // Switches one fault by the fault state's rule; when the set changed, counts the switch, moves
    // the status's revision on and asks the supervisor to carry it out. True when it changed.
    bool switch_fault(Fault fault, bool enabled, std::int64_t wall_ms);


private:
    mutable std::mutex server_lock_;
    std::shared_ptr<ServerEntry> server_;
};

// The fault state as a share of the control, for the plant, which only reads it.
inline std::shared_ptr<const FaultState> faults_of(const std::shared_ptr<SimControl>& control) {
    return {control, &control->faults};
}

}  // namespace opc_engine::sim
