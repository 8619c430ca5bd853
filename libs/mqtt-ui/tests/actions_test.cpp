// `ActionRunner::apply` without an engine: the requests each action leaves for the application, the
// saved subscriptions it forgets, and the dialogs it opens or refuses.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include "seed_samples.hpp"

namespace {

using mqtt_ui_test::PluginProbe;

using mqtt_ui::plugin::MqttAction;
using mqtt_ui::plugin::MqttPlugin;
namespace action = mqtt_ui::plugin::action;

struct Rig {
    hvx_test::TempDir dir;
    bool seeded = mqtt_ui_test::seed_samples(dir / "mqtt" / "connections.json");
    halvex_test::CtxFixture f;  // before the plug-in: it outlives the workers the plug-in stops
    MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};

    void apply(std::vector<MqttAction> actions) {
        PluginProbe::apply(plugin, f.ctx, actions);
        EXPECT_TRUE(actions.empty());
    }
    template <class R>
    std::vector<R> requests() const {
        std::vector<R> out;
        for (const auto& r : f.requests)
            if (const auto* got = std::get_if<R>(&r)) out.push_back(*got);
        return out;
    }
};

TEST(MqttActions, EachActionLeavesItsRequest) {
    Rig r;
    const std::string id = PluginProbe::store(r.plugin).profiles.front().id;
    r.apply({action::Open{.conn = id, .tab = mqtt_ui::plugin::WorkspaceTab::Topics}, action::Open{.conn = id, .tab = mqtt_ui::plugin::WorkspaceTab::Topics},
             action::OpenMap{"cold-room"}, halvex::request::ShowToast{"Copied", "3 rows", "x"}, halvex::request::OpenDecoder{"mqtt5", {0xC0, 0x00}},
             action::ShowPage{halvex::SideSection::Project}, action::SetNotation{mqtt_ui::plugin::PayloadNotation::Text}});
    const auto tabs = r.requests<halvex::OpenTab>();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].key, mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, id));
    EXPECT_EQ(tabs[1].key, tabs[0].key) << "two opens, two requests";
    EXPECT_EQ(tabs[2].key.kind, "map");
    EXPECT_EQ(tabs[2].key.item, "cold-room");
    EXPECT_FALSE(tabs[2].key.target);
    ASSERT_EQ(r.requests<halvex::request::ShowToast>().size(), 1u);
    EXPECT_EQ(r.requests<halvex::request::ShowToast>()[0].title, "Copied");
    ASSERT_EQ(r.requests<halvex::request::OpenDecoder>().size(), 1u);
    EXPECT_EQ(r.requests<halvex::request::OpenDecoder>()[0].bytes, (std::vector<std::uint8_t>{0xC0, 0x00}));
    ASSERT_EQ(r.requests<halvex::request::ShowSide>().size(), 1u);
    EXPECT_EQ(r.requests<halvex::request::ShowSide>()[0].section, halvex::SideSection::Project);
    EXPECT_EQ(r.plugin.notation_options()->current, "text");
}

TEST(MqttActions, APacketsFocusSelectsThePacketAndClearsTheFilters) {
    Rig r;
    const std::string id = PluginProbe::store(r.plugin).profiles.front().id;
    PluginProbe::tab_views(r.plugin).packets(id).state.paused_at = 40;  // the user paused before packet 42 came
    r.apply({action::Open{.focus = mqtt_ui::plugin::TabFocus{mqtt_ui::plugin::FocusKind::PacketUnfiltered, 42, "plant/a"}, .conn = id, .tab = mqtt_ui::plugin::WorkspaceTab::Packets}});
    const auto* state = PluginProbe::tab_views(r.plugin).packets_state(id);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->selected, 42u);
    EXPECT_FALSE(state->paused_at) << "a pause would hide the packet";
    EXPECT_EQ(state->topic_filter, "plant/a");
    EXPECT_EQ(state->kind_filter, mqtt_ui::packets::PacketClass::All);
    r.apply({action::Open{.focus = mqtt_ui::plugin::TabFocus{mqtt_ui::plugin::FocusKind::Topic, 0, "plant/a"}, .conn = "other", .tab = mqtt_ui::plugin::WorkspaceTab::Packets}});
    EXPECT_FALSE(PluginProbe::tab_views(r.plugin).packets_state("other")) << "a topics focus means nothing to the packets view";
}

TEST(MqttActions, ForgettingASubscriptionRewritesTheStore) {
    Rig r;
    mqtt_ui::store::Profile p = PluginProbe::store(r.plugin).profiles.front();
    p.subs = {{1, "a/#", 0, false, false, 0, ""}, {2, "b/#", 1, false, false, 0, ""}, {3, "a/#", 2, false, false, 0, ""}};
    ASSERT_TRUE(PluginProbe::store(r.plugin).upsert(p));
    r.apply({action::ForgetSubscription{p.id, "a/#"}});
    const auto* kept = mqtt_ui::connection_dialog::find_profile(PluginProbe::store(r.plugin).profiles, p.id);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->subs.size(), 1u);
    EXPECT_EQ(kept->subs[0].filter, "b/#");
    EXPECT_EQ(hvx_test::read_text(r.dir / "mqtt" / "connections.json").find("\"a/#\""), std::string::npos);
    r.apply({action::ForgetSubscription{"no-such", "b/#"}});
    EXPECT_TRUE(r.requests<halvex::request::ShowToast>().empty());
}

TEST(MqttActions, DialogsOpenOnlyForConnectionsThatMayAct) {
    Rig r;
    const std::string id = PluginProbe::store(r.plugin).profiles.front().id;
    r.apply({action::PrepareCommand{.conn = "no-such"}});
    EXPECT_FALSE(PluginProbe::dialog_host(r.plugin).dialog);
    r.apply({action::PrepareCommand{.conn = id, .topic = "plant/a", .qos = 2}});
    ASSERT_TRUE(PluginProbe::dialog_host(r.plugin).dialog);
    const auto& publish = std::get<mqtt_ui::publish::PublishDialog>(*PluginProbe::dialog_host(r.plugin).dialog);
    EXPECT_EQ(publish.topic, "plant/a");
    EXPECT_EQ(publish.qos, 2);
    r.apply({action::Subscribe{id}});
    EXPECT_TRUE(std::holds_alternative<mqtt_ui::subscriptions::SubscribeDialog>(*PluginProbe::dialog_host(r.plugin).dialog)) << "one dialog at a time";
    r.apply({action::Rebirth{id, "edge-1", std::nullopt}});
    EXPECT_TRUE(std::holds_alternative<mqtt_ui::subscriptions::SubscribeDialog>(*PluginProbe::dialog_host(r.plugin).dialog))
        << "without an engine no node is known";
    r.apply({action::EditConnection{id}});
    EXPECT_TRUE(std::holds_alternative<mqtt_ui::connection_dialog::ConnectionDialog>(*PluginProbe::dialog_host(r.plugin).dialog));
}

TEST(MqttActions, TheSimulatorEntryAndItsStartNotice) {
    Rig r;
    const auto entry = r.plugin.simulator_action();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, "Start the MQTT simulator");
    EXPECT_EQ(entry->detail, "a bench broker with a Sparkplug edge node");
    EXPECT_EQ(std::get<halvex::nav::Command>(entry->command).command, "sim");
    r.plugin.run_command(r.f.ctx, "sim");
    ASSERT_EQ(r.requests<halvex::request::ShowToast>().size(), 1u);
    EXPECT_EQ(r.requests<halvex::request::ShowToast>()[0].title, "Starting the MQTT simulator");
}

TEST(MqttActions, CommandsAndRowsHandTheirFocusToTheTabTheyOpen) {
    Rig r;
    const std::string id = PluginProbe::store(r.plugin).profiles.front().id;
    using mqtt_ui::plugin::WorkspaceTab;
    using mqtt_ui::plugin::FocusKind;
    using mqtt_ui::plugin::TabFocus;
    r.plugin.run_command(r.f.ctx, "subs:" + id + ":+7");
    r.plugin.run_command(r.f.ctx, "topic:" + id + ":plant/a:b");
    r.plugin.run_command(r.f.ctx, "sparkplug:" + id + ":Edge1");
    r.plugin.run_command(r.f.ctx, "open:" + id + ":topics");
    const auto tabs = r.requests<halvex::OpenTab>();
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0].key, mqtt_ui::proto::tab_key(WorkspaceTab::Subs, id));
    EXPECT_EQ(tabs[2].key, mqtt_ui::proto::tab_key(WorkspaceTab::Sparkplug, id));
    EXPECT_EQ(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Subs), (TabFocus{FocusKind::Subscription, 7, ""}));
    EXPECT_EQ(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Topics), (TabFocus{FocusKind::Topic, 0, "plant/a:b"}))
        << "opening the tab again without a focus leaves the one not yet taken";
    EXPECT_EQ(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Sparkplug), (TabFocus{FocusKind::EdgeNode, 0, "Edge1"}));
    EXPECT_FALSE(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Subs)) << "a focus is handed over once";

    r.plugin.run_command(r.f.ctx, "subs:" + id + ":4294967296");
    EXPECT_FALSE(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Subs)) << "a number past 32 bits opens the tab without a focus";
    r.apply({action::Open{.focus = TabFocus{FocusKind::Topic, 0, "plant/a"}, .conn = id, .tab = WorkspaceTab::Sparkplug}});
    EXPECT_FALSE(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Sparkplug)) << "a topic means nothing to the Sparkplug view";

    r.plugin.run_command(r.f.ctx, "topic:" + id + ":plant/b");
    r.plugin.run_command(r.f.ctx, "delete:" + id);
    EXPECT_FALSE(PluginProbe::tab_views(r.plugin).take_focus(id, WorkspaceTab::Topics)) << "a deleted connection leaves nothing behind";
}

TEST(MqttActions, TheDiscoverEntryOpensBrokerDiscovery) {
    Rig r;
    const auto entry = r.plugin.discover_action();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->section, "Discover");
    EXPECT_EQ(entry->title, "Find MQTT brokers (mDNS and this computer)");
    EXPECT_FALSE(entry->connection);
    ASSERT_FALSE(r.plugin.actions().empty());
    EXPECT_EQ(r.plugin.actions().back().title, entry->title) << "the palette lists it too";
    r.plugin.run_command(r.f.ctx, std::get<halvex::nav::Command>(entry->command).command);
    ASSERT_TRUE(PluginProbe::dialog_host(r.plugin).dialog);
    EXPECT_TRUE(std::holds_alternative<mqtt_ui::discovery::DiscoverDialog>(*PluginProbe::dialog_host(r.plugin).dialog));
}

}  // namespace
