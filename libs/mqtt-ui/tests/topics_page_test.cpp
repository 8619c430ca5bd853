// The topics and Sparkplug pages of the bench simulator's connection, drawn by the tab dispatcher in
// the headless harness against the bench broker over a real loopback socket; and the palette
// entries the same session gives.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include "engine_wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

// Copies the requests that hold an R and keeps their order; std::get_if gives null for the other
// alternatives, so they drop out. The result stays usable after the fixture's list is cleared.
template <class R>
std::vector<R> requests_of(const std::vector<halvex::PluginRequest>& all) {
    std::vector<R> out;
    for (const auto& r : all)
        if (const auto* x = std::get_if<R>(&r)) out.push_back(*x);
    return out;
}

TEST(TopicsPageEndToEnd, TheSimulatorsTopicsExportAndItsSparkplugNode) {
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    // The user picks a path in the shell's Save dialog.
    std::mutex asked_mutex;
    // Written in the chooser and read at the end of the test, both under asked_mutex, so the
    // chooser may run on another thread than the test's.
    std::vector<halvex::FileRequest> asked;
    const halvex::FileChooser chooser = [&](const halvex::FileRequest& r) -> halvex::FileAnswer {
        std::lock_guard lock(asked_mutex);
        asked.push_back(r);
        return std::optional(dir / "picked" / "topics.csv");
    };
    // The context gets a pointer, so the chooser and the locals it captures by reference must live
    // for as long as the plugin may ask.
    f.ctx.file_chooser = &chooser;
    plugin.tick(f.ctx, harness.ctx());
    plugin.run_command(f.ctx, "sim-start");
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return mqtt_ui_test::PluginProbe::sim_port(plugin).has_value(); }));
    // Comes after the port is known, because this tick makes the connection "mqsim" that `seen`
    // looks up.
    plugin.tick(f.ctx, harness.ctx());
    // Waits for the topic and for a Sparkplug node together: the CSV and palette checks need the
    // first, the rebirth entry the second.
    const auto seen = [&] {
        return mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("mqsim");
            return c && c->topics.contains("bench/sensors/temp-1") && !c->sparkplug.nodes.empty();
        });
    };
    ASSERT_TRUE(mqtt_ui_test::until(plugin, seen));

    const auto topics = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "mqsim");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, topics, ui); };
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Export CSV")) << "the topics page is drawn, not its stand-in";
    EXPECT_TRUE(harness.item("Packets on this topic")) << "the inspector draws the selected topic's detail";
    // Forgets what start-up and drawing asked for, so the toasts found below follow from the
    // click.
    f.requests.clear();
    harness.click(harness.rect("Export CSV").centre(), draw);
    EXPECT_TRUE(requests_of<halvex::request::ShowToast>(f.requests).empty()) << "nothing is written before the user picks";
    std::vector<halvex::request::ShowToast> toasts;
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        plugin.tick(f.ctx, harness.ctx());  // the frame that polls the dialog's answer
        toasts = requests_of<halvex::request::ShowToast>(f.requests);
        // The title starts with a topic count that depends on how far the simulator has got, so
        // its ending alone is compared. The list is built anew from all requests in each round, so
        // a second export toast would show in the size check.
        std::erase_if(toasts, [](const auto& t) { return !t.title.ends_with(" topics exported"); });
        return !toasts.empty();
    }));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].body, (dir / "picked" / "topics.csv").string());
    {
        std::lock_guard lock(asked_mutex);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].file_name && asked[0].file_name->starts_with("mqsim-topics-")) << "the suggested name";
        EXPECT_EQ(asked[0].filter.name, "CSV");
    }
    const auto csv = hvx_core::read_file(toasts[0].body);
    ASSERT_TRUE(csv) << toasts[0].body;
    EXPECT_TRUE(csv->starts_with("topic,qos,retained,messages,last_received,last_payload\n"));
    // The leading line break ties the match to the start of a row, and the closing quote with its
    // comma to a whole first cell.
    EXPECT_NE(csv->find("\n\"bench/sensors/temp-1\","), std::string::npos) << *csv;

    // A snapshot taken once `seen` has held; the topic, publish and rebirth entries are all looked
    // up in it.
    const auto palette = plugin.actions();
    const auto has = [&](std::string_view command) {
        return std::any_of(palette.begin(), palette.end(), [&](const halvex::ProtocolAction& a) {
            const auto* c = std::get_if<halvex::nav::Command>(&a.command);
            return c && c->command == command;
        });
    };
    EXPECT_TRUE(has("topic:mqsim:bench/sensors/temp-1"));
    EXPECT_TRUE(has("publish:mqsim"));

    const auto sparkplug = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sparkplug, "mqsim");
    harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, sparkplug, ui); });
    EXPECT_TRUE(harness.item("Packets"));
    EXPECT_TRUE(has("rebirth:mqsim:Bench/bench-edge")) << "the simulator's edge node, with its group";
    plugin.shutdown();
}

}  // namespace
