// The topic detail and the host application pane against retained messages a real mosquitto hands
// the plug-in's session: a retained Sparkplug command gets its banner and "Clear retained…" opens the
// publish dialog ready to clear it; a retained STATE document gets the host pane's Payload section.
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/ids.hpp>
#include <mqtt_ui/plugin.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include "../../mqtt-engine/tests/wire_fixture.hpp"
#include "engine_wait.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace sp = mqtt_core::sparkplug;

constexpr std::string_view command_topic = "spBv1.0/G/NCMD/N";
constexpr std::string_view state_topic = "spBv1.0/STATE/scada";

TEST(DetailPanesLive, RetainedCommandAndStateFromMosquitto) {
    if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    wire_test::Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    hvx_test::TempDir dir;
    const std::string port = std::to_string(broker.port());
    sp::Payload rebirth;
    rebirth.metrics.push_back(sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}}));
    const auto bytes = sp::pb::encode_payload(rebirth);
    ASSERT_TRUE(hvx_core::write_file_atomic(dir / "ncmd.bin", std::string(bytes.begin(), bytes.end())));
    ASSERT_EQ(wire_test::run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", port, "-q", "1", "-r", "-t", std::string(command_topic), "-f",
                                      (dir / "ncmd.bin").string()}),
              0);
    ASSERT_EQ(wire_test::run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", port, "-q", "1", "-r", "-t", std::string(state_topic), "-m",
                                      R"({"online": true, "timestamp": 1766844060000})"}),
              0);

    mqtt_ui::proto::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                                      mqtt_ui::proto::MqttPlugin::Options{.spawn = [](std::string_view, std::function<void()>) { return false; }});
    mqtt_ui::Profile p;
    p.id = "plant";
    p.name = "Plant";
    p.safety = mqtt_ui::Safety::Live;
    p.url = "mqtt://127.0.0.1:" + port;
    p.subs = {{1, "spBv1.0/#", 1, false, false, 0, ""}};
    ASSERT_TRUE(plugin.store.upsert(p));
    ASSERT_TRUE(plugin.connect("plant"));
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        return plugin.engine()->shared()->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("plant");
            if (!c || !c->sparkplug.hosts.contains("scada")) return false;
            const auto cmd = c->topics.find(command_topic);
            return cmd != c->topics.end() && cmd->second.retained_command;
        });
    }));

    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    plugin.run_command(f.ctx, "topic:plant:" + std::string(command_topic));
    const auto topics = mqtt_ui::tab_key(mqtt_ui::WorkspaceTab::Topics, "plant");
    const auto draw_topics = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, topics, ui); };
    harness.frame(draw_topics);
    harness.frame(draw_topics);
    ASSERT_TRUE(harness.item("Clear retained…")) << "the retained command's banner on a live connection";
    harness.click(harness.rect("Clear retained…").centre(), draw_topics);
    ASSERT_TRUE(plugin.dialog_host().dialog);
    const auto* dialog = std::get_if<mqtt_ui::dialogs::PublishDialog>(&*plugin.dialog_host().dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->topic, command_topic);
    EXPECT_TRUE(dialog->retain);
    EXPECT_TRUE(dialog->clear);
    EXPECT_TRUE(dialog->payload.empty());

    plugin.run_command(f.ctx, "sparkplug:plant:scada");
    const auto sparkplug = mqtt_ui::tab_key(mqtt_ui::WorkspaceTab::Sparkplug, "plant");
    const auto draw_sparkplug = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, sparkplug, ui); };
    harness.frame(draw_sparkplug);
    harness.frame(draw_sparkplug);
    EXPECT_TRUE(harness.item("Payload")) << "the host pane shows the retained STATE document";
    plugin.shutdown();
}

}  // namespace
