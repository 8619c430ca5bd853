// One run of the bench server on the caller's runtime: the listener on the given loopback port,
// a fresh owner-only PKI folder, the run's login and alarm state, the server built from them,
// and the two tasks that move the plant (the 50 ms generator) and the tank alarm (every 250 ms).
// One server on the bench port itself, with no front-end or supervisor: tests drive it directly;
// the program's bench runs behind the fault front-end (sim_start).
#pragma once

#include <opc_engine/sim/server_setup.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace opc_engine::sim {

struct BenchOptions {
    std::string host = "127.0.0.1";  // loopback only: the bench trusts unknown client certificates
    std::uint16_t port = 4841;       // 0: any free port
    // When `port` is taken by another program (or not the user's to bind), any free port instead.
    bool any_port_when_taken = false;
    SimEndpoints endpoints = SimEndpoints::All;
    BenchAccess access;
    Tuning tuning;
    std::uint8_t tank_mode = 2;
    std::uint32_t monitored_items_per_call = 1000;
    bool trust_clients = true;
    // The user-name login on the None endpoint too, its password encrypted for the server's key.
    bool password_policy_none = false;
    // The generator and the alarm task; off for tests that move the plant by hand.
    bool run_tasks = true;
    SimClock clock;
};

class BenchRun {
public:
    // Binds the listener and starts the server and its tasks on `io`; the error is the text for
    // the user.
    static hvx_core::Result<std::unique_ptr<BenchRun>> start(asio::io_context& io, BenchOptions options,
                                                             std::shared_ptr<FaultState> faults);
    // Stops the server and its tasks and removes the PKI folder. The server's own tasks end on the
    // runtime: drop the run after they have (the runtime ran on, or ended).
    ~BenchRun();
    BenchRun(const BenchRun&) = delete;
    BenchRun& operator=(const BenchRun&) = delete;

    // Call on the runtime's thread; the destructor does it too.
    void stop();
    // The next generator step pushes every periodic value.
    void resynchronise() { force_->store(true); }

    const SimSetup& setup() const { return *setup_; }
    std::shared_ptr<const SimSetup> shared_setup() const { return setup_; }
    const BuiltServer& server() const { return built_; }
    const std::string& url() const { return setup_->endpoint_address; }
    std::uint16_t port() const { return setup_->port; }
    // The listener of the other loopback family, if one could be bound.
    std::optional<asio::ip::tcp::endpoint> other_family_endpoint() const;

    // The timers of the run's tasks and their stop flag.
    struct Tasks;

private:
    BenchRun() = default;

    std::shared_ptr<const SimSetup> setup_;
    BuiltServer built_;
    std::shared_ptr<asio::ip::tcp::acceptor> acceptor_;
    // The other loopback family's listener, relayed to `acceptor_`; none when it could not be bound.
    std::shared_ptr<asio::ip::tcp::acceptor> other_family_;
    std::shared_ptr<std::atomic<bool>> force_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Tasks> tasks_;
    bool stopped_ = false;
};

}  // namespace opc_engine::sim
