// The topic detail, the host application pane and the Sparkplug inspector against retained messages
// a real mosquitto hands the plug-in's session: a retained Sparkplug command gets its banner and
// "Clear retained…" opens the publish dialog ready to clear it; a retained STATE document gets the
// host pane's Payload section; of two groups with an edge node of one id, the inspector shows the
// second's birth and its Rebirth pill opens the dialog for that group's node, as do the second's
// explorer row and palette entries.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <mqtt_engine_testing/wire_fixture.hpp>
#include "engine_wait.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using mqtt_ui_test::PluginProbe;

namespace sp = mqtt_core::sparkplug;

constexpr std::string_view command_topic = "spBv1.0/G/NCMD/N";
constexpr std::string_view state_topic = "spBv1.0/STATE/scada";

mqtt_ui::plugin::MqttPlugin plant_plugin(const hvx_test::TempDir& dir) {
    return mqtt_ui::plugin::MqttPlugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                                      mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }});
}

// A live connection "plant" to the broker on `port`, subscribed to the whole Sparkplug namespace.
bool connect_plant(mqtt_ui::plugin::MqttPlugin& plugin, const std::string& port) {
    mqtt_ui::store::Profile p;
    p.id = "plant";
    p.name = "Plant";
    p.safety = mqtt_ui::store::Safety::Live;
    p.url = "mqtt://127.0.0.1:" + port;
    p.subs = {{1, "spBv1.0/#", 1, false, false, 0, ""}};
    return PluginProbe::store(plugin).upsert(p) && PluginProbe::connect(plugin, "plant");
}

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

    auto plugin = plant_plugin(dir);
    ASSERT_TRUE(connect_plant(plugin, port));
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        return PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& st) {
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
    const auto topics = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "plant");
    const auto draw_topics = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, topics, ui); };
    harness.frame(draw_topics);
    harness.frame(draw_topics);
    ASSERT_TRUE(harness.item("Clear retained…")) << "the retained command's banner on a live connection";
    harness.click(harness.rect("Clear retained…").centre(), draw_topics);
    ASSERT_TRUE(PluginProbe::dialog_host(plugin).dialog);
    const auto* dialog = std::get_if<mqtt_ui::publish::PublishDialog>(&*PluginProbe::dialog_host(plugin).dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->topic, command_topic);
    EXPECT_TRUE(dialog->retain);
    EXPECT_TRUE(dialog->clear);
    EXPECT_TRUE(dialog->payload.empty());

    plugin.run_command(f.ctx, "sparkplug:plant:scada");
    const auto sparkplug = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sparkplug, "plant");
    const auto draw_sparkplug = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, sparkplug, ui); };
    harness.frame(draw_sparkplug);
    harness.frame(draw_sparkplug);
    EXPECT_TRUE(harness.item("Payload")) << "the host pane shows the retained STATE document";
    plugin.shutdown();
}

// A retained birth on the broker, as an edge node that publishes its NBIRTH retained leaves it.
void publish_retained(const std::string& port, const hvx_test::TempDir& dir, const std::string& topic, const sp::Payload& payload) {
    const auto bytes = sp::pb::encode_payload(payload);
    const auto file = dir / "birth.bin";
    ASSERT_TRUE(hvx_core::write_file_atomic(file, std::string(bytes.begin(), bytes.end())));
    ASSERT_EQ(wire_test::run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", port, "-q", "1", "-r", "-t", topic, "-f", file.string()}), 0);
}

// Retained births of three edge nodes: "cell" of group "0" (it sorts first: the Sparkplug page
// header's own Rebirth button names it), and "edge" of both "A" and "B".
void publish_three_births(const std::string& port, const hvx_test::TempDir& dir) {
    for (const auto& [group, node] : std::vector<std::pair<std::string, std::string>>{{"0", "cell"}, {"A", "edge"}, {"B", "edge"}}) {
        sp::Payload birth;
        birth.seq = 0;
        birth.metrics.push_back(sp::Metric::make("bdSeq", sp::datatype::Int64, {sp::TypedValue::Int{3}}));
        birth.metrics.push_back(sp::Metric::make(group == "B" ? "speed" : "level", sp::datatype::Float, {sp::TypedValue::Float{2.5f}}));
        publish_retained(port, dir, fmt::format("spBv1.0/{}/NBIRTH/{}", group, node), birth);
    }
}

bool sees_three_nodes(mqtt_ui::plugin::MqttPlugin& plugin) {
    return mqtt_ui_test::until(plugin, [&] {
        return PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("plant");
            return c && c->sparkplug.nodes.size() == 3;
        });
    });
}

// The group of the rebirth dialog that is open, "" for none.
std::string rebirth_group(mqtt_ui::plugin::MqttPlugin& plugin) {
    const auto& open = PluginProbe::dialog_host(plugin).dialog;
    const auto* dialog = open ? std::get_if<mqtt_ui::sparkplug::RebirthDialog>(&*open) : nullptr;
    return dialog && dialog->node == "edge" ? dialog->group : std::string();
}

// A broker holding the retained births of three edge nodes, and the plug-in's connection "plant" to
// it, which has seen all three.
struct ThreeEdgeNodes : ::testing::Test {
    void SetUp() override {
        if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
        broker.emplace("allow_anonymous true\n");
        ASSERT_TRUE(broker->running());
        const std::string port = std::to_string(broker->port());
        publish_three_births(port, dir);
        ASSERT_TRUE(connect_plant(plugin, port));
        ASSERT_TRUE(sees_three_nodes(plugin));
        plugin.tick(f.ctx, harness.ctx());
    }
    void TearDown() override { plugin.shutdown(); }

    std::optional<wire_test::Mosquitto> broker;
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin = plant_plugin(dir);
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
};

TEST_F(ThreeEdgeNodes, InspectorOfTheSecondGroupsNodeAsksItsOwnRebirth) {
    plugin.run_command(f.ctx, "sparkplug:plant:B/edge");
    const auto sparkplug = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sparkplug, "plant");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, sparkplug, ui); };
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("table metric row 1")) << "bdSeq and the birth's own metric";
    EXPECT_TRUE(harness.item("table seq row 0")) << "B's NBIRTH in the sequence table";
    EXPECT_FALSE(harness.item("table seq row 1")) << "A's NBIRTH is another node's";
    ASSERT_TRUE(harness.item("Rebirth edge\u2026")) << "the inspector's pill; the page header's names the first node, cell";
    harness.click(harness.rect("Rebirth edge\u2026").centre(), draw);
    ASSERT_TRUE(PluginProbe::dialog_host(plugin).dialog);
    const auto* dialog = std::get_if<mqtt_ui::sparkplug::RebirthDialog>(&*PluginProbe::dialog_host(plugin).dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->node, "edge");
    EXPECT_EQ(dialog->group, "B") << "the node shown, not the first group with a node of that id";
}

TEST_F(ThreeEdgeNodes, ExplorerAndPaletteAskTheRebirthOfTheSecondGroupsNode) {

    // The explorer: B's node row, its menu's Rebirth.
    const auto rows = [&](tessel_ui::Ui& ui) { plugin.explorer_rows(f.ctx, "plant", ui); };
    harness.frame(rows);
    ASSERT_TRUE(harness.item("mq:plant/row/3/B/edge")) << "each group's node row has an id of its own";
    harness.click(harness.rect("mq:plant/row/3/B/edge").centre(), rows, 1);
    harness.frame(rows);
    ASSERT_TRUE(harness.item("Rebirth\u2026"));
    harness.click(harness.rect("Rebirth\u2026").centre(), rows);
    EXPECT_EQ(rebirth_group(plugin), "B") << "the explorer row's node";

    // The palette: the second "Rebirth edge…" entry, and the "B/edge" entry that opens the Sparkplug
    // page on that node, whose inspector's pill asks the rebirth.
    const auto palette = plugin.actions();
    const auto command_of = [&](std::string_view title, std::size_t nth) {
        for (const halvex::ProtocolAction& a : palette)
            if (a.title == title && nth-- == 0) return std::get<halvex::nav::Command>(a.command).command;
        return std::string();
    };
    PluginProbe::dialog_host(plugin).dialog.reset();
    plugin.run_command(f.ctx, command_of("Rebirth edge\u2026", 1));
    EXPECT_EQ(rebirth_group(plugin), "B") << "the palette's entries follow the (group, node) order";

    PluginProbe::dialog_host(plugin).dialog.reset();
    plugin.run_command(f.ctx, command_of("B/edge", 0));
    const auto sparkplug = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sparkplug, "plant");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, sparkplug, ui); };
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Rebirth edge\u2026"));
    harness.click(harness.rect("Rebirth edge\u2026").centre(), draw);
    EXPECT_EQ(rebirth_group(plugin), "B") << "the palette's B/edge selects B's node";
}

}  // namespace
