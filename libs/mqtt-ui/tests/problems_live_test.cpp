// Problems raised by a real broker: mosquitto on loopback replays a retained Sparkplug command and
// caps the keep alive; the plug-in's problem list, the connection's notices and the status bar's
// part follow the live session.
#include <mqtt_engine_testing/wire_fixture.hpp>
#include "engine_wait.hpp"

#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using mqtt_ui_test::PluginProbe;

namespace sp = mqtt_core::sparkplug;
using mqtt_ui::plugin::MqttPlugin;

// Keeps the order of the rows, so one comparison checks which problems there are and how they are
// sorted.
std::vector<std::string> titles(const std::vector<halvex::ProblemRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title);
    return out;
}

TEST(MqttProblemsLive, MosquittoReplaysARetainedCommandAndCapsTheKeepAlive) {
    if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    // The cap of 10 s lies below the 60 s the profile asks for, so the broker answers with a keep
    // alive of its own.
    wire_test::Mosquitto broker("allow_anonymous true\nmax_keepalive 10\n");
    ASSERT_TRUE(broker.running());
    hvx_test::TempDir dir;

    // A Rebirth command left retained on the broker by some earlier client.
    sp::Payload command;
    command.metrics.push_back(sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}}));
    const auto bytes = sp::pb::encode_payload(command);
    const auto file = dir / "ncmd.bin";
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before mosquitto_pub reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Published with -r before the plug-in connects, so the broker delivers it as a retained
    // message when the subscription is made. -f sends the file's bytes unchanged, which a binary
    // payload needs.
    ASSERT_EQ(wire_test::run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-V", "mqttv5", "-r",
                                      "-t", "spBv1.0/Plant/NCMD/press", "-f", file.string()}),
              0);

    MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                      mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    mqtt_ui::store::Profile p;
    p.id = "line";
    p.name = "Line 3";
    p.url = "mqtt://127.0.0.1:" + std::to_string(broker.port());
    p.keep_alive_s = 60;
    // The wildcard covers the NCMD topic published above; without it the retained command would
    // not arrive.
    p.subs = {{1, "spBv1.0/#", 0, false, false, 0, ""}};
    ASSERT_TRUE(PluginProbe::store(plugin).upsert(p));
    ASSERT_TRUE(PluginProbe::connect(plugin, "line"));

    const auto has = [&](std::string_view title) {
        const auto t = titles(plugin.problem_rows());
        return std::find(t.begin(), t.end(), title) != t.end();
    };
    // Waiting for this title covers both rows: the keep alive is settled in the CONNACK, which
    // comes before any message.
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return has("Retained command on a Sparkplug NCMD topic"); }))
        << testing::PrintToString(titles(plugin.problem_rows()));
    const auto rows = plugin.problem_rows();
    ASSERT_EQ(titles(rows), (std::vector<std::string>{"Retained command on a Sparkplug NCMD topic", "Keep-alive revised to 10 s"}))
        << "the error first";
    EXPECT_EQ(rows[0].subject, "Line 3");
    EXPECT_EQ(rows[0].detail, "NCMD/press");
    EXPECT_EQ(rows[0].note, "Replayed to the gateway on every reconnect: Node Control/Rebirth true for press");
    // The command names the kind, the connection id and the topic. The topic comes last, so its
    // slashes need no treatment.
    EXPECT_EQ(std::get<halvex::nav::Command>(rows[0].target).command, "topic:line:spBv1.0/Plant/NCMD/press");
    EXPECT_EQ(rows[1].note, "Requested 60 s");
    EXPECT_EQ(rows[1].level, halvex::ProblemLevel::Info);

    const auto notices = plugin.connection_notices("line");
    ASSERT_EQ(notices.size(), 3u);
    // Two rows exist, but the keep-alive one is of level Info and stays out of the count.
    EXPECT_EQ(notices[0].text, "1 problem") << "the keep alive is only information";
    EXPECT_EQ(notices[0].level, halvex::Tone::Bad);
    EXPECT_EQ(notices[1].text, "No TLS: plain TCP");
    EXPECT_EQ(notices[2].text, "Connected · MQTT 5");

    halvex::ConnectionSummary active;
    active.id = "line";
    const auto segments = plugin.status_bar(&active, mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "line"));
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments[0].text, "MQTT 5 · no TLS");
    EXPECT_TRUE(segments[1].text.ends_with(" msg/s"));
    // Shows the broker's 10 s, not the profile's 60 s. The test compares the beginning, so text
    // after the number is left open.
    EXPECT_TRUE(segments[2].text.starts_with("keep-alive 10 s")) << "the broker's keep alive is the one in force";
    EXPECT_EQ(segments[3].text, p.url);
    plugin.shutdown();
}

}  // namespace
