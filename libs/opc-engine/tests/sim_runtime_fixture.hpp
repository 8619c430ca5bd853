// The bench simulator's runtime pieces on the test's own runtime: a step clock the test moves by
// hand (so 30 s and 5 s budgets pass when the test says), one start's shared context, and a driver
// that runs the runtime until a condition holds.
#pragma once

#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/server_start.hpp>
#include <opc_engine/sim/sim_config.hpp>

#include <hvx_test/support.hpp>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace sim_test {

class ManualStepClock final : public opc_engine::sim::StepClock {
public:
    opc_engine::sim::StepTime now() const override { return now_; }
    void wake_at(const std::shared_ptr<asio::steady_timer>& timer, opc_engine::sim::StepTime deadline) const override {
        waits_.emplace_back(deadline, timer);
    }
    // Moves the clock on and wakes every wait whose deadline has come.
    void advance(std::chrono::milliseconds by) {
        now_ += by;
        std::erase_if(waits_, [&](const auto& wait) {
            auto timer = wait.second.lock();
            if (!timer) return true;
            if (wait.first > now_) return false;
            timer->cancel();
            return true;
        });
    }

private:
    opc_engine::sim::StepTime now_ = opc_engine::sim::StepTime{} + std::chrono::hours(1000);
    mutable std::vector<std::pair<opc_engine::sim::StepTime, std::weak_ptr<asio::steady_timer>>> waits_;
};

// One start's context on 127.0.0.1 with the front at `front_port`, its PKI folder in `pki`.
inline std::shared_ptr<opc_engine::sim::SimShared> shared_for_test(const std::filesystem::path& pki, std::uint16_t front_port,
                                                                   opc_engine::sim::ServerHooks hooks = {}) {
    using namespace opc_engine::sim;
    auto shared = std::make_shared<SimShared>();
    shared->url_host = "127.0.0.1";
    shared->url = endpoint_address("127.0.0.1", front_port);
    shared->pki_dir = pki;
    shared->server_link = new_server_link();
    shared->alarms = opc_engine::sim::alarms::new_alarms(2, wall_ms);
    shared->port = front_port;
    shared->address = asio::ip::make_address("127.0.0.1");
    auto setup = std::make_shared<SimSetup>();
    setup->port = front_port;
    setup->endpoint_address = shared->url;
    setup->pki_dir = pki;
    setup->alarm_state = shared->alarms;
    setup->login = generate_login();
    setup->clock = fake_clock;
    shared->setup = setup;
    shared->hooks = std::move(hooks);
    return shared;
}

// Runs the ready work of `io`, moving `clock` on by `step` between rounds, until `done` (at most
// `rounds` rounds); true when it came.
inline bool drive_until(asio::io_context& io, ManualStepClock& clock, const std::function<bool()>& done,
                        std::chrono::milliseconds step = std::chrono::milliseconds(2), int rounds = 1000) {
    for (int i = 0; i < rounds; ++i) {
        io.restart();
        io.poll();
        if (done()) return true;
        clock.advance(step);
    }
    return done();
}

}  // namespace sim_test
