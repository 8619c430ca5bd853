// A recording of a real session: the engine's session on the bench broker with its simulated clients,
// recorded while the edge node is asked for a rebirth, then stopped; the folder read back and the
// capture decoded by tshark.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/recording/manifest.hpp>
#include <mqtt_engine/recording/start.hpp>
#include <mqtt_engine/session_task.hpp>

#include <hvx_test/support.hpp>


#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

using namespace mqtt_engine;
using namespace std::chrono_literals;
using E = EngineCommand;


// A final line break adds no empty line, and empty text gives an empty list; the check for frames
// that are not MQTT relies on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Polls from the test's thread while the engine works on its own. The condition is tested before
// the first sleep, and after 20 s without success the caller gets false instead of hanging.
bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(RecordingEngine, RecordsABenchSessionThatTsharkDecodes) {
    SimConfig config = broker_test::RunningBroker::quiet_config();
    config.simulated_clients = true;
    config.time_scale = 0.02;
    broker_test::RunningBroker broker(config);

    engine::StartInputs inputs;
    // The real session and recording code is plugged in here, so the test covers the way from the
    // socket to the files.
    inputs.session_task = session::run_session;
    inputs.recording_starter = recording::start_recording;
    auto started = engine::EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(started) << started.error();
    engine::EngineHandle engine = std::move(*started);
    const auto shared = engine.shared();

    SessionSettings s;
    s.conn_id = "bench";
    s.name = "Bench broker";
    s.host = "127.0.0.1";
    // The port is asked from the running broker, so the test does not count on a fixed one being
    // free.
    s.port = broker.port();
    s.client_id = "hvx-recorder";
    s.keep_alive_s = 45;
    // Subscribes to every topic, so both the plain sensor values and the Sparkplug messages reach
    // the recording.
    s.initial_subs.push_back(SubRequest{std::nullopt, "#", {}});
    ASSERT_TRUE(engine.send(E{E::StartSession{s}}));
    // Copies the entry inside the read, because the engine thread keeps changing the original;
    // empty as long as the session has no entry.
    auto conn = [&] { return shared->read([](const shared::State& st) { return st.find("bench") ? std::optional(*st.find("bench")) : std::nullopt; }); };
    // Both topics must be known before the recording starts: the "initial" row for temp-1 that is
    // looked for in values.csv describes a value that was there beforehand.
    ASSERT_TRUE(eventually([&] {
        auto c = conn();
        return c && c->topics.contains("bench/sensors/temp-1") && c->topics.contains("spBv1.0/Bench/DDATA/bench-edge/pump-sim");
    }));

    hvx_test::TempDir dir;
    ASSERT_TRUE(engine.send(E{E::StartRecording{"bench", dir / "recs", "bench run"}}));
    auto status = [&] { return shared->recording_status("bench"); };
    // Packets already counted show that the recording is running, so the rebirth request sent next
    // falls within it.
    ASSERT_TRUE(eventually([&] { return status() && status()->packets >= 5; }));
    ASSERT_TRUE(engine.send(E{E::Rebirth{"bench", "Bench", "bench-edge", 1}}));
    ASSERT_TRUE(eventually([&] { return status() && status()->events >= 3; }));  // NBIRTH and both DBIRTHs
    // Data after the births: its aliases are named by them.
    const std::uint64_t after_births = status()->packets + 10;
    ASSERT_TRUE(eventually([&] { return status()->packets >= after_births; }));
    ASSERT_TRUE(engine.send(E{E::StartRecording{"bench", dir / "recs", "again"}}));  // refused: one at a time
    ASSERT_TRUE(engine.send(E{E::StopRecording{"bench"}}));
    // Stopping is asked for at once but finished later by the writer; the files may only be read
    // when the state is Complete.
    ASSERT_TRUE(eventually([&] { return status() && status()->state == RecordingState::Complete; }));
    const auto texts = shared->read([](const shared::State& st) {
        std::vector<std::string> out;
        for (const auto& l : st.log) out.push_back(l.text);
        return out;
    });
    EXPECT_NE(std::find(texts.begin(), texts.end(), "bench is already being recorded"), texts.end());

    // The folder is named after the recording, and the refused second request with the name
    // "again" has not changed it.
    const auto folder = dir / "recs" / "bench run";
    const auto manifest = read_manifest(hvx_test::read_text(folder / "recording.json"));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->name, "bench run");
    EXPECT_EQ(manifest->conn, "bench");
    EXPECT_EQ(manifest->conn_name, "Bench broker");
    EXPECT_EQ(manifest->url, "mqtt://127.0.0.1:" + std::to_string(broker.port()));
    EXPECT_EQ(manifest->mqtt_version, "5.0");
    EXPECT_EQ(manifest->keep_alive_s, 45);
    EXPECT_EQ(manifest->state, ManifestState::Complete);
    EXPECT_EQ(manifest->max_bytes, 1073741824u);
    // Nothing was dropped, so the comparison of the manifest's packet count with the capture below
    // is a fair one.
    EXPECT_EQ(manifest->dropped_packets, 0u);

    // tshark reads every block as MQTT; the rebirth command went out, the births came in.
    const auto pcap = (folder / "packets.pcapng").string();
    // tshark prints one line per frame with the fields separated by a tab, so a PUBLISH, message
    // type 3, reads "3", tab, topic.
    const auto types = lines(hvx_test::command_output("tshark -r '" + pcap + "' -T fields -e mqtt.msgtype -e mqtt.topic 2>/dev/null"));
    // Each recorded packet must be one frame of its own; two packets joined in a frame or one
    // split over two would upset the count.
    EXPECT_EQ(types.size(), manifest->packets);
    EXPECT_TRUE(lines(hvx_test::command_output("tshark -r '" + pcap + "' -Y '!mqtt' -T fields -e frame.number 2>/dev/null")).empty());
    EXPECT_NE(std::find(types.begin(), types.end(), "3\tspBv1.0/Bench/NCMD/bench-edge"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), "3\tspBv1.0/Bench/NBIRTH/bench-edge"), types.end());

    const auto values = hvx_test::read_text(folder / "values.csv");
    // The rows are searched by fragments from the direction or event name on, because the columns
    // before them change from run to run.
    EXPECT_NE(values.find(",initial,bench/sensors/temp-1,$.t,"), std::string::npos) << values.substr(0, 400);
    // The metric appears under its name "speed". Data messages may carry only an alias, which the
    // births recorded before have to resolve.
    EXPECT_NE(values.find(",in,spBv1.0/Bench/DDATA/bench-edge/pump-sim,speed,"), std::string::npos);
    const auto events = hvx_test::read_text(folder / "events.csv");
    EXPECT_NE(events.find(",NBIRTH,spBv1.0/Bench/NBIRTH/bench-edge,"), std::string::npos) << events;
    EXPECT_NE(events.find(",DBIRTH,spBv1.0/Bench/DBIRTH/bench-edge/tank-sim,"), std::string::npos);
    engine.close();
    EXPECT_TRUE(engine.join_for(10s));
}

}  // namespace
