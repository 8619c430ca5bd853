// The engine polling its own bench simulator, as the two example connections do: a simulator
// connection serving the cold-room map, and a Modbus TCP connection (then a Modbus RTU connection
// on the simulator's pseudo-terminal) reading and writing it.
#include "file_size_limit.hpp"
#include "sim_engine_fixture.hpp"

#include <cerrno>
#include <system_error>

namespace {

using namespace sim_test;
using mb_engine_test::FileSizeLimit;

mb_engine::ConnectionProfile client(std::string id, mb_engine::TransportProfile transport) {
    mb_engine::ConnectionProfile p;
    p.id = std::move(id);
    p.name = "Cold room controller";
    p.transport = std::move(transport);
    p.interval_ms = 50;
    p.devices.push_back(mb_engine::DeviceProfile{"Cold room controller", cold_room_file, std::nullopt, true, 10});
    return p;
}

class SimEndToEnd : public SimEngine {
protected:
    // The client's unit reads the simulator's words: temp_aux's sentinel and the preset of
    // defrost_max_time, and the simulator's log shows the polls it served.
    void expect_polled(const std::string& id) {
        EXPECT_TRUE(until([&](const EngineState& s) {
            const auto* c = s.connection(id);
            if (!c || c->units.empty()) return false;
            const auto& u = c->units[0];
            using Words = std::vector<std::uint16_t>;
            return u.readings.size() == 18 && u.readings[2] && u.readings[2]->words == Words{0x7FFF} &&
                   u.readings[9] && u.readings[9]->words == Words{30} &&
                   std::holds_alternative<mb_engine::model::UnitStatus::Answering>(u.status.value);
        }));
        EXPECT_TRUE(until([&](const EngineState& s) {
            const auto* c = s.connection("simulator");
            return c && !c->frames.empty();
        }));
    }

    // A running simulator connection serving on any free port, and a Modbus TCP connection "tcp"
    // that has polled it there.
    std::optional<ConnState::Serving> serve_and_poll() {
        send(Command::Add{simulator_profile("simulator", cold_room_file, "127.0.0.1:0", true)});
        send(Command::Start{"simulator"});
        auto s = serving("simulator");
        if (!s || !s->tcp_address) {
            ADD_FAILURE() << "the simulator does not serve Modbus TCP";
            return s;
        }
        mb_engine::TcpTransport tcp;
        tcp.host = "127.0.0.1";
        tcp.port = port_of(*s->tcp_address);
        send(Command::Upsert{client("tcp", mb_engine::TransportProfile{tcp})});
        send(Command::Start{"tcp"});
        expect_polled("tcp");
        return s;
    }
};

TEST_F(SimEndToEnd, TheEnginePollsAndWritesItsOwnSimulator) {
    const auto s = serve_and_poll();
    ASSERT_TRUE(s && s->tcp_address && s->serial_path);

    mb_engine::RtuTransport rtu;
    rtu.path = *s->serial_path;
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

// The two recorder hooks: a simulator connection records the requests it served (from the serving
// side), a polling connection records its readings and its exchanges.
TEST_F(SimEndToEnd, TheSimulatorCountsItsTcpClients) {
    ASSERT_TRUE(serve_and_poll());
    const auto clients = [](std::uint32_t n) {
        return [n](const EngineState& st) {
            return std::any_of(st.simulators.begin(), st.simulators.end(),
                               [&](const auto& sim) { return sim.connection_id == "simulator" && sim.tcp_clients == n; });
        };
    };
    EXPECT_TRUE(until(clients(1))) << "the polling client is counted";
    send(Command::Stop{"tcp"});
    EXPECT_TRUE(until(clients(0))) << "and no longer once it disconnected";
}

TEST_F(SimEndToEnd, ServedAndPolledConnectionsBothRecord) {
    ASSERT_TRUE(serve_and_poll());

    hvx_test::TempDir recordings;
    auto frames_of = [&](const std::string& id) {
        std::uint64_t n = 0;
        until([&](const EngineState& st) {
            const auto* c = st.connection(id);
            n = c ? c->frame_count : 0;
            return true;
        });
        return n;
    };
    auto recorded = [&](const std::string& suffix) {
        std::string text;
        for (const auto& e : std::filesystem::directory_iterator(recordings.path()))
            if (e.path().string().ends_with(suffix)) text += hvx_test::read_text(e.path());
        return text;
    };

    send(Command::StartRecording{"simulator", recordings.path().string()});
    const std::uint64_t served = frames_of("simulator");
    ASSERT_TRUE(until([&](const EngineState& st) {
        const auto* c = st.connection("simulator");
        return st.recording && c && c->frame_count >= served + 3;
    }));
    send(Command::StopRecording{});
    ASSERT_TRUE(until([](const EngineState& st) { return !st.recording; }));
    const std::string served_log = recorded("-frames.txt");
    EXPECT_NE(served_log.find(" RX unit=10 fc=03 "), std::string::npos) << served_log;
    EXPECT_NE(served_log.find(" ok\n"), std::string::npos) << served_log;
    const std::string first_line = served_log.substr(0, served_log.find('\n'));
    EXPECT_NE(first_line.find(" RX unit=10 fc=03 "), std::string::npos)
        << "the request line comes first and reads RX from the serving side: " << first_line;
    std::filesystem::remove_all(recordings.path());

    send(Command::StartRecording{"tcp", recordings.path().string()});
    ASSERT_TRUE(until([](const EngineState& st) { return st.recording && st.recording->readings >= 18; }))
        << "the poll cycle copies the recorder's counters";
    send(Command::StopRecording{});
    ASSERT_TRUE(until([](const EngineState& st) { return !st.recording && !st.recording_note; }));
    const std::string csv = recorded("-readings.csv");
    EXPECT_TRUE(csv.starts_with("time,unit,register,raw_words,value,unit_of_measure\n")) << csv;
    EXPECT_NE(csv.find(",10,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",7FFF,"), std::string::npos) << "temp_aux's sentinel word: " << csv;
    const std::string polled_log = recorded("-frames.txt");
    EXPECT_NE(polled_log.find(" TX unit=10 fc=03 "), std::string::npos) << polled_log;
}

// A disk that refuses a write ends the recording there and then, without a stop from the user, and
// the note says why: a polling connection's row that fills a buffer meets the refusal, and so does
// the write-out on the interval of a connection that reads nothing more.
TEST_F(SimEndToEnd, ARecordingTheDiskRefusesEndsAtOnce) {
    const struct {
        const char* refused_by;
        std::chrono::milliseconds flush;
        bool polling;
    } cases[] = {
        {"the row that fills a buffer", std::chrono::hours(1), true},
        {"the write-out on the interval", 20ms, false},
    };
    const std::string refused = "recording: " + std::error_code(EFBIG, std::generic_category()).message();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused_by);
        mb_engine::engine::Timing timing;
        timing.recorder_flush = c.flush;
        start_engine(timing);
        ASSERT_TRUE(serve_and_poll());
        if (c.polling) {
            send(Command::SetUnitInterval{10, 10, "tcp"});  // a 64 KiB buffer of rows fills in about a second
        } else {
            send(Command::Stop{"tcp"});
            ASSERT_TRUE(until([](const EngineState& st) {
                const auto* tcp = st.connection("tcp");
                return tcp && std::holds_alternative<ConnState::Disconnected>(tcp->state.value);
            }));
        }

        hvx_test::TempDir recordings;
        FileSizeLimit limit(16);  // less than the readings file's header
        send(Command::StartRecording{"tcp", recordings.path().string()});
        EXPECT_TRUE(until([&](const EngineState& st) {
            return !st.recording && st.recording_note == refused && st.recording_notes == 1;
        }));
    }
}

}  // namespace
