// A Problems row's command, run by the plug-in as the application runs it, opens its page on the
// item the row is about: the page then draws in the headless harness over hand-built session state.
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/proto/problems.hpp>
#include <mqtt_ui/sparkplug/page.hpp>
#include <mqtt_ui/subscriptions/page.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mqtt_ui::plugin::WorkspaceTab;
using mqtt_ui_test::PluginProbe;

constexpr std::int64_t focus_now = 1'766'844'060'000;

struct Rig {
    hvx_test::TempDir dir;
    halvex_test::CtxFixture f;  // before the plug-in: it outlives the workers the plug-in stops
    mqtt_ui::plugin::MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                                      mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_engine::shared::State shared;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    tessel_ui::testing::Harness harness;

    Rig() {
        profile.id = "line";
        profile.name = "Line 3";
        profile.url = "mqtt://127.0.0.1:1883";
        EXPECT_TRUE(PluginProbe::store(plugin).upsert(profile));
        session.conn_id = profile.id;
        session.url = profile.url;
        session.status.value = mqtt_engine::SessionStatus::Up{};
    }

    // Runs the command of the connection's row with that title, as a click on the row does.
    void choose(std::string_view title) {
        const auto items = mqtt_ui::proto::problems(profile, {{}, &session, nullptr, focus_now});
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.title == title; });
        ASSERT_NE(item, items.end()) << title;
        const halvex::ProblemRow row = mqtt_ui::proto::problem_row(*item, profile.name);
        plugin.run_command(f.ctx, std::get<halvex::nav::Command>(row.target).command);
    }

    // Two frames of the tab's page with the state the plug-in keeps for it.
    template <class State, class Show>
    State& draw(WorkspaceTab tab, Show show) {
        auto& state = std::get<State>(PluginProbe::tab_views(plugin).state_to_draw(profile.id, tab));
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, focus_now, mqtt_ui::plugin::PayloadNotation::Decoded};
        const auto frame = [&](tessel_ui::Ui& ui) { show(ui, page, state); };
        harness.frame(frame);
        harness.frame(frame);
        return state;
    }
};

TEST(MqttProblemsFocus, ADeadDevicesRowOpensThatNodesDevice) {
    Rig r;
    // Two edge nodes of one group each have a device "pump"; only line-2's died.
    for (const char* edge : {"line-1", "line-2"}) {
        auto& node = r.session.sparkplug.nodes[{"G", edge}];
        node.group_id = "G";
        node.edge_node_id = edge;
        node.born = true;
        node.birth = std::uint64_t(focus_now - 120'000);
        auto& pump = node.devices["pump"];
        pump.device_id = "pump";
        pump.birth = std::uint64_t(focus_now - 60'000);
        pump.born = std::string_view(edge) == "line-1";
        if (!pump.born) pump.death = std::uint64_t(focus_now - 30'000);
    }
    r.choose("Device dead (DDEATH): metrics stale");
    const auto& state = r.draw<mqtt_ui::views::SparkplugViewState>(
        WorkspaceTab::Sparkplug, [](tessel_ui::Ui& ui, const auto& page, auto& s) { mqtt_ui::sparkplug::show(ui, page, s); });
    EXPECT_EQ(state.selected, "G/line-2/pump") << "line-1's live pump is another device";
}

TEST(MqttProblemsFocus, ARefusedSubscriptionWithoutANumberOpensOnItsFilter) {
    Rig r;
    // An MQTT 3.1.1 session: its subscriptions carry no Subscription Identifier.
    r.session.mqtt5 = false;
    const auto sub = [](std::string filter, std::uint8_t state, std::uint8_t code) {
        mqtt_engine::SubscriptionItem i;
        i.filter = std::move(filter);
        i.state = state;
        i.code = code;
        return i;
    };
    using Item = mqtt_engine::SubscriptionItem;
    r.session.subscriptions = {sub("a/#", Item::granted, 0), sub("secret/#", Item::refused, 0x80), sub("b/#", Item::granted, 0)};
    r.choose("Subscription refused: 0x80 Failure");
    const auto& state = r.draw<mqtt_ui::views::SubsViewState>(
        WorkspaceTab::Subs, [](tessel_ui::Ui& ui, const auto& page, auto& s) { mqtt_ui::subscriptions::show(ui, page, s); });
    EXPECT_EQ(state.selected_filter, "secret/#");
}

}  // namespace
