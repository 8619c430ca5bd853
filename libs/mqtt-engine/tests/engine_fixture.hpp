// The command loop driven on the test's own thread: an Engine on a runtime the test runs step by
// step, with stand-in sessions that report what they see, so that every wait ends on an event.
#pragma once

#include <mqtt_engine/engine_loop.hpp>

#include <asio/io_context.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mqtt_engine_test {

using namespace mqtt_engine;

// What a stand-in session saw.
struct Seen {
    std::string conn;
    std::uint64_t generation = 0;
    std::string what;  // "started", "command", "closed", "aborted", "stale write"
    std::optional<SessionCommand> command;
};

// Stand-in sessions. One whose client id is "stubborn" does not end when its channel closes: it waits
// for `release` and then writes into its entry (or is aborted first); the others end on the closed
// channel or on Disconnect.
struct FakeSessions {
    std::vector<Seen> seen;
    hvx_core::ChangeNotice release;

    engine::SessionTask task();
    std::vector<std::string> whats(const std::string& conn) const;
    std::vector<SessionCommand> commands(const std::string& conn) const;
};

struct FakeSim : engine::BenchSim {
    explicit FakeSim(std::uint16_t p, std::vector<std::pair<sim::SimFault, bool>>* faults) : port_(p), faults_(faults) {}
    std::uint16_t port() const override { return port_; }
    void set_fault(sim::SimFault fault, bool on) override { faults_->emplace_back(fault, on); }
    // The faults the switches left on, ascending, and the port.
    sim::SimStatus status() const override {
        std::set<sim::SimFault> on;
        for (const auto& [fault, switched_on] : *faults_) {
            if (switched_on) on.insert(fault);
            else on.erase(fault);
        }
        sim::SimStatus s;
        s.faults.assign(on.begin(), on.end());
        s.listen_address = asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port_);
        return s;
    }
    std::uint16_t port_;
    std::vector<std::pair<sim::SimFault, bool>>* faults_;
};

class EngineFixture {
public:
    explicit EngineFixture(engine::Timing timing = {});

    // Runs `command` to its end, then every task that is ready.
    void handle(EngineCommand command);
    void shutdown();
    // Runs the handlers that are ready now.
    void settle();
    void run_until(const std::function<bool()>& done);

    std::vector<std::string> log_texts() const;
    std::optional<ConnState> conn(const std::string& id) const;

    static SessionSettings settings(std::string id, std::string client_id = "", std::string host = "broker",
                                    std::uint16_t port = 1883);

    FakeSessions sessions;
    std::vector<std::pair<sim::SimFault, bool>> faults;
    std::shared_ptr<shared::EngineShared> shared = std::make_shared<shared::EngineShared>();
    engine::RunInputs inputs;
    std::optional<engine::Engine> engine;
    // Last, so that it goes first: the session frames it destroys still reach `sessions` and `shared`.
    asio::io_context context{1};
};

}  // namespace mqtt_engine_test
