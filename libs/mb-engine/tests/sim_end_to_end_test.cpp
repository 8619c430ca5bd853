// The engine polling its own bench simulator, as the two example connections do: a simulator
// connection serving the cold-room map, and a Modbus TCP connection (then a Modbus RTU connection
// on the simulator's pseudo-terminal) reading and writing it.
#include "sim_fixture.hpp"

#include <mb_engine/engine.hpp>

#include <mb_core/examples.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace sim_test;
using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::shared::EngineState;

constexpr const char* map_file = "cold-room-controller.mbmap.json";

mb_engine::ConnectionProfile simulator(std::string bind) {
    mb_engine::ConnectionProfile p;
    p.id = "simulator";
    p.name = "Simulator";
    mb_engine::SimulatorTransport t;
    t.map_file = map_file;
    t.unit = 10;
    t.tcp_bind = std::move(bind);
    t.rtu = true;
    t.line = mb_core::LineSettings{57600, 8, mb_core::Parity::None, 1};
    p.transport.value = t;
    p.devices.push_back(mb_engine::DeviceProfile{"Simulated cold room", map_file, std::nullopt, true, 10});
    return p;
}

mb_engine::ConnectionProfile client(std::string id, mb_engine::TransportProfile transport) {
    mb_engine::ConnectionProfile p;
    p.id = std::move(id);
    p.name = "Cold room controller";
    p.transport = std::move(transport);
    p.interval_ms = 50;
    p.devices.push_back(mb_engine::DeviceProfile{"Cold room controller", map_file, std::nullopt, true, 10});
    return p;
}

class SimEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        auto json = mb_core::examples::cold_room_map().to_json();
        ASSERT_TRUE(json);
        hvx_test::write_text(maps_ / map_file, *json);
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = maps_.path();
        auto started = mb_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(started) << started.error();
        engine_.emplace(std::move(*started));
    }
    template <class C>
    void send(C c) {
        ASSERT_TRUE(engine_->send(Command{std::move(c)}));
    }
    bool until(const std::function<bool(const EngineState&)>& done) {
        return eventually([&] { return engine_->shared()->read(done); }, 10000ms);
    }
    ConnState::Serving serving() {
        ConnState::Serving out;
        until([&](const EngineState& s) {
            const auto* c = s.connection("simulator");
            const auto* v = c ? std::get_if<ConnState::Serving>(&c->state.value) : nullptr;
            if (v) out = *v;
            return v != nullptr;
        });
        return out;
    }
    // The client's unit reads the simulator's words: temp_aux's sentinel and the preset of
    // defrost_max_time, and the simulator's log shows the polls it served.
    void expect_polled(const std::string& id) {
        EXPECT_TRUE(until([&](const EngineState& s) {
            const auto* c = s.connection(id);
            if (!c || c->units.empty()) return false;
            const auto& u = c->units[0];
            return u.readings.size() == 18 && u.readings[2] && u.readings[2]->words == std::vector<std::uint16_t>{0x7FFF} &&
                   u.readings[9] && u.readings[9]->words == std::vector<std::uint16_t>{30} &&
                   std::holds_alternative<mb_engine::model::UnitStatus::Answering>(u.status.value);
        }));
        EXPECT_TRUE(until([&](const EngineState& s) {
            const auto* c = s.connection("simulator");
            return c && !c->frames.empty();
        }));
    }

    hvx_test::TempDir maps_;
    std::optional<mb_engine::engine::EngineHandle> engine_;
};

TEST_F(SimEndToEnd, TheEnginePollsAndWritesItsOwnSimulator) {
    const std::uint16_t port = hvx_test::free_tcp_port();
    send(Command::Add{simulator("127.0.0.1:" + std::to_string(port))});
    send(Command::Start{"simulator"});
    const auto s = serving();
    ASSERT_TRUE(s.tcp_address && s.serial_path);

    mb_engine::TcpTransport tcp;
    tcp.host = "127.0.0.1";
    tcp.port = port;
    send(Command::Upsert{client("tcp", mb_engine::TransportProfile{tcp})});
    send(Command::Start{"tcp"});
    expect_polled("tcp");

    mb_engine::RtuTransport rtu;
    rtu.path = *s.serial_path;
    rtu.line = mb_core::LineSettings{57600, 8, mb_core::Parity::None, 1};
    send(Command::Upsert{client("rtu", mb_engine::TransportProfile{rtu})});
    send(Command::Start{"rtu"});
    expect_polled("rtu");

    // A write through the TCP connection lands in the simulated device: setpoint -20.0.
    send(Command::Write{10, 3, 1, "tcp", {static_cast<std::uint16_t>(-200)}});
    EXPECT_TRUE(until([](const EngineState& st) {
        return !st.simulators.empty() && st.simulators[0].values[3] == -20.0;
    }));
    EXPECT_TRUE(until([](const EngineState& st) {
        const auto* c = st.connection("rtu");
        if (!c || c->units.empty() || c->units[0].readings.size() <= 3) return false;
        const auto& r = c->units[0].readings[3];
        return r && r->words == std::vector<std::uint16_t>{static_cast<std::uint16_t>(-200)};
    }));
}

}  // namespace
