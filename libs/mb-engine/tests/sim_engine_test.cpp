// Simulator connections through the engine's public handle: starting and stopping the bench
// simulator, start failures, the page's edits, and the publisher carrying served frames, register
// words and the status into the shared state.
#include "sim_engine_fixture.hpp"

#include <hvx_test/descriptors_left.hpp>

namespace {

using namespace sim_test;
using mb_core::pdu::Request;

TEST_F(SimEngine, ServedRequestsAndRegistersReachTheSharedState) {
    send(Command::Add{simulator_profile("sim", cold_room_file, "127.0.0.1:0", true)});
    send(Command::Start{"sim"});
    const auto s = serving("sim");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->tcp_address && s->serial_path);
    EXPECT_EQ(s->serial_path->rfind("/dev/pts/", 0), 0u);

    // The first tick publishes the registers: the unit answers with readings and chart points.
    ASSERT_TRUE(until([](const EngineState& st) {
        const auto& u = st.connection("sim")->units[0];
        return u.readings.size() == 18 && u.readings[0].has_value() && !u.histories[0].values.empty();
    }));
    engine_->shared()->read([](const EngineState& st) {
        const auto& u = st.connection("sim")->units[0];
        EXPECT_EQ(u.status, mb_engine::model::UnitStatus{mb_engine::model::UnitStatus::Answering{}});
        EXPECT_EQ(u.readings[2]->words, std::vector<std::uint16_t>{0x7FFF});  // temp_aux shows its sentinel
        EXPECT_TRUE(u.histories[5].values.empty());                           // Bits have no chart
        EXPECT_EQ(st.simulators.size(), 1u);
        EXPECT_TRUE(!st.simulators.empty() && st.simulators[0].running);
        return 0;
    });

    TcpClient client(port_of(*s->tcp_address));
    for (std::uint16_t t = 1; t <= 12; ++t) {
        client.send(mbap(t, 10, Request{Request::ReadHoldingRegisters{0, 4}}));
        ASSERT_EQ(client.read(17).size(), 17u);
    }
    ASSERT_TRUE(until([](const EngineState& st) { return st.connection("sim")->frames.size() == 12; }));
    engine_->shared()->read([](const EngineState& st) {
        const auto& c = *st.connection("sim");
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(c.frames[i].seq, i + 1);
            EXPECT_EQ(c.frames[i].purpose, mb_engine::purpose::served);
            EXPECT_EQ(c.frames[i].request[1], i + 1) << "in order";
        }
        EXPECT_EQ(st.simulators[0].requests, 12u);
        return 0;
    });

    // The page's edit reaches the device, its status and the next pass.
    send(Command::SimSetValue{4, 5.5, "sim"});  // differential, ×0.1
    ASSERT_TRUE(until([](const EngineState& st) {
        const auto& r = st.connection("sim")->units[0].readings[4];
        return r && r->words == std::vector<std::uint16_t>{55} && st.simulators[0].values[4] == 5.5;
    }));

    send(Command::Stop{"sim"});
    ASSERT_TRUE(until([](const EngineState& st) {
        return std::holds_alternative<ConnState::Disconnected>(st.connection("sim")->state.value) &&
               !st.simulators[0].running && !st.simulators[0].tcp_address;
    }));
    EXPECT_TRUE(client.closed_by_peer());
    // Edits of a stopped simulator change nothing.
    const auto version = engine_->shared()->read([](const EngineState& st) { return st.version; });
    send(Command::SimSetValue{4, 7, "sim"});
    send(Command::Add{simulator_profile("fence", cold_room_file, "", false)});
    ASSERT_TRUE(until([](const EngineState& st) { return st.connection("fence") != nullptr; }));
    EXPECT_EQ(engine_->shared()->read([](const EngineState& st) { return st.version; }), version + 1);
}

TEST_F(SimEngine, ARebuildStopsTheRunningSimulatorAndFreesItsPort) {
    send(Command::Add{simulator_profile("sim", cold_room_file, "127.0.0.1:0", false)});
    send(Command::Start{"sim"});
    const auto first = serving("sim");
    ASSERT_TRUE(first && first->tcp_address);
    const std::string bind = *first->tcp_address;  // the port it got, asked for by name from here on
    TcpClient client(port_of(bind));
    ASSERT_TRUE(client.connected());
    // Starting a running simulator does nothing: the client keeps its connection.
    send(Command::Start{"sim"});
    client.send(mbap(1, 10, Request{Request::ReadHoldingRegisters{0, 1}}));
    EXPECT_EQ(client.read(11).size(), 11u);

    // The edited connection starts disconnected; the old listener and its clients are gone.
    send(Command::Add{simulator_profile("sim", cold_room_file, bind, false)});
    EXPECT_TRUE(client.closed_by_peer());
    ASSERT_TRUE(until([](const EngineState& st) {
        const auto* c = st.connection("sim");
        return c && std::holds_alternative<ConnState::Disconnected>(c->state.value) && st.simulators.empty();
    }));
    send(Command::Start{"sim"});
    const auto again = serving("sim");
    ASSERT_TRUE(again && again->tcp_address);
    EXPECT_EQ(*again->tcp_address, bind);
}

TEST_F(SimEngine, WithoutAPseudoTerminalTheSimulatorServesTcpOnlyOnItsAddress) {
    // A port known to be free, asked for by name: the listener of the failed start must be gone
    // before the start without the RTU side binds it again.
    send(Command::Add{simulator_profile("probe", cold_room_file, "127.0.0.1:0", false)});
    send(Command::Start{"probe"});
    const auto probe = serving("probe");
    ASSERT_TRUE(probe && probe->tcp_address);
    const std::string bind = *probe->tcp_address;
    send(Command::Remove{"probe"});
    ASSERT_TRUE(eventually([&] { return !TcpClient(port_of(bind)).connected(); }));
    send(Command::Add{simulator_profile("sim", cold_room_file, bind, true)});
    ASSERT_TRUE(until([](const EngineState& st) { return st.connection("sim") != nullptr; }));
    {
        // Room for the listening socket and the pseudo-terminal's master, not for its slave.
        hvx_test::DescriptorsLeft two(2);
        send(Command::Start{"sim"});
        ASSERT_TRUE(until([](const EngineState& st) {
            return !std::holds_alternative<ConnState::Disconnected>(st.connection("sim")->state.value);
        }));
    }
    const auto state = engine_->shared()->read([](const EngineState& st) { return st.connection("sim")->state; });
    const auto* s = std::get_if<ConnState::Serving>(&state.value);
    ASSERT_TRUE(s) << failure("sim");
    EXPECT_EQ(s->tcp_address, bind);
    EXPECT_FALSE(s->serial_path);
    const std::string no_pty = std::error_code(EMFILE, std::system_category()).message();
    EXPECT_EQ(engine_->shared()->read([](const EngineState& st) { return st.notices; }),
              (std::vector<mb_engine::model::Notice>{
                  {"sim", "RTU is not available (" + no_pty + "): serving Modbus TCP only"}}));
    TcpClient client(port_of(bind));
    client.send(mbap(1, 10, Request{Request::ReadHoldingRegisters{0, 1}}));
    EXPECT_EQ(client.read(11).size(), 11u);
}

TEST_F(SimEngine, StartFailuresAreTheConnectionsState) {
    send(Command::Add{simulator_profile("missing", "nope.mbmap.json", "127.0.0.1:0", false)});
    send(Command::Start{"missing"});
    const std::string missing = failure("missing");
    EXPECT_NE(missing.find("nope.mbmap.json: "), std::string::npos);
    // The error is cached: the file appearing later changes nothing until the map is reloaded.
    const auto failed_at = [](const EngineState& st) {
        return std::get<ConnState::Failed>(st.connection("missing")->state.value).at_us;
    };
    const std::uint64_t first_at = engine_->shared()->read(failed_at);
    hvx_test::write_text(maps_ / "nope.mbmap.json", *mb_core::examples::cold_room_map().to_json());
    send(Command::Start{"missing"});
    ASSERT_TRUE(until([&](const EngineState& st) { return failed_at(st) != first_at; }));
    EXPECT_EQ(failure("missing"), missing);

    send(Command::Add{simulator_profile("sneaky", "../cold.mbmap.json", "127.0.0.1:0", false)});
    send(Command::StartSimulator{"sneaky"});
    EXPECT_EQ(failure("sneaky"), "\"../cold.mbmap.json\" is not a map file name");

    send(Command::Add{simulator_profile("open", cold_room_file, "0.0.0.0:0", true)});
    send(Command::Start{"open"});
    const std::string open = failure("open");
    EXPECT_EQ(open.rfind("simulator: ", 0), 0u) << open;
    EXPECT_NE(open.find("not a loopback address"), std::string::npos) << open;
    // Once the user confirms, it listens there.
    send(Command::StartSimulator{"open", true});
    const auto confirmed = serving("open");
    ASSERT_TRUE(confirmed && confirmed->tcp_address);
    EXPECT_EQ(confirmed->tcp_address->rfind("0.0.0.0:", 0), 0u);
    send(Command::Stop{"open"});

    send(Command::Add{simulator_profile("first", cold_room_file, "127.0.0.1:0", false)});
    send(Command::Start{"first"});
    const auto first = serving("first");
    ASSERT_TRUE(first && first->tcp_address);
    send(Command::Add{simulator_profile("second", cold_room_file, *first->tcp_address, true)});
    send(Command::Start{"second"});
    EXPECT_EQ(failure("second"), "simulator: " + std::error_code(EADDRINUSE, std::system_category()).message());
    EXPECT_EQ(engine_->shared()->read([](const EngineState& st) { return st.notices.size(); }), 0u);
}

}  // namespace
