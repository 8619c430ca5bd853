// The simulator tab through the plug-in against its own running bench broker: the simulator's
// connection, started as the user starts it, lists the topics its session received under Served
// topics, each with the simulated client that publishes it.
#include "engine_wait.hpp"

#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using mqtt_ui_test::PluginProbe;

TEST(SimulatorTab, ServedTopicsListTheSessionsTopicsWithTheirPublishers) {
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                                       mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tick = [&] { plugin.tick(f.ctx, harness.ctx()); };
    plugin.run_command(f.ctx, "sim");
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return PluginProbe::sim_port(plugin).has_value(); }));
    tick();  // the simulator's connection is made, saved and connected, and its simulator tab opened
    const auto sim = std::find_if(PluginProbe::store(plugin).profiles.begin(), PluginProbe::store(plugin).profiles.end(),
                                  [](const mqtt_ui::store::Profile& p) { return p.sim; });
    ASSERT_NE(sim, PluginProbe::store(plugin).profiles.end());
    const std::string id = sim->id;

    // One topic of each simulated publisher in the session's store: the edge node's first topic is
    // whichever of its messages came first.
    std::vector<std::pair<std::string, std::string>> expected{
        {"bench/sensors/flow", "json-pub-2"},
        {"bench/sensors/temp-1", "json-pub-1"},
    };
    std::string edge_topic;
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        return PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& st) {
            const auto* c = st.find(id);
            if (!c || !std::all_of(expected.begin(), expected.end(), [&](const auto& e) { return c->topics.contains(e.first); }))
                return false;
            const auto edge = std::find_if(c->topics.begin(), c->topics.end(), [](const auto& t) { return t.first.starts_with("spBv1.0/Bench/"); });
            if (edge == c->topics.end()) return false;
            edge_topic = edge->first;
            return true;
        });
    }));
    expected.emplace_back(edge_topic, "bench-edge");

    const auto tab = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sim, id);
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    harness.frame(draw);
    // Left of the Faults inspector, whose lines would run on from the rows'; glyphs without spaces.
    const ImVec2 display = tessel_ui::testing::HarnessOptions{}.display;
    const std::vector<std::string> lines = harness.text_lines_in({{0, 0}, {display.x - 400, display.y}});
    const auto has_line = [&](auto&& pred) { return std::any_of(lines.begin(), lines.end(), pred); };
    EXPECT_FALSE(has_line([](const std::string& l) { return l == "Servedtopics0"; })) << "the list is not empty";
    for (const auto& [topic, publisher] : expected)
        EXPECT_TRUE(has_line([&](const std::string& l) { return l.starts_with(topic + publisher); }))
            << topic << " is not listed as served by " << publisher;
    plugin.shutdown();
}

}  // namespace
