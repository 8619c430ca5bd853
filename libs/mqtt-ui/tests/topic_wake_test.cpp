// What the topics page and the browse panel tell the engine they drew: only some topics' rows, so
// that a message on a topic off screen that moves no count wakes nobody, while one on a drawn row,
// one that reaches further (a new topic, a change of kind, a Sparkplug message that a drawn row of
// its edge node reads) and any other change of the connection do. A page that shows the whole
// connection lets every message wake the window.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/arrivals.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

using mqtt_core::sparkplug::SparkplugTopic;
using mqtt_engine::shared::TopicChange;
using mqtt_ui::plugin::MqttPlugin;
using mqtt_ui_test::PluginProbe;

struct WakeRig {
    hvx_test::TempDir dir;
    MqttPlugin plugin{mqtt_ui::plugin::Paths{std::nullopt, dir / "recordings"},
                      mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }}};
    halvex_test::CtxFixture ctx;
    tessel_ui::testing::Harness harness{{.display = {1200, 700}}};

    // A live session "plant" of 500 topics plant/t-000 .. plant/t-499.
    WakeRig() {
        mqtt_ui::store::Profile p;
        p.id = "plant";
        p.name = "Plant";
        PluginProbe::store(plugin).profiles.push_back(p);
        mqtt_engine::ConnState s;
        s.conn_id = "plant";
        s.generation = 1;
        s.status.value = mqtt_engine::SessionStatus::Up{};
        for (int i = 0; i < 500; ++i) mqtt_ui_test::arrive(s, fmt::format("plant/t-{:03}", i), "1");
        PluginProbe::engine(plugin)->shared()->write([&](mqtt_engine::shared::State& st) { st.conns.push_back(std::move(s)); });
    }
    // One frame drawing `view`, then the next frame's update, which hands the wake filter over.
    void frame(const std::function<void(tessel_ui::Ui&)>& view) {
        harness.frame(view);
        harness.frame_raw([&](tessel_ui::Context& c) { plugin.tick(ctx.ctx, c); });
    }
    bool shows(std::string topic, bool wide = false) const {
        const TopicChange change{std::move(topic), wide};
        return PluginProbe::engine(plugin)->shared()->shows("plant", &change);
    }
};

TEST(TopicWake, ViewsOfTopicRowsWakeOnlyForTheRowsTheyDrewAndForCounts) {
    WakeRig rig;
    const auto tab = [&](mqtt_ui::plugin::WorkspaceTab which) {
        return [&rig, which](tessel_ui::Ui& ui) { rig.plugin.show_tab(rig.ctx.ctx, mqtt_ui::proto::tab_key(which, "plant"), ui); };
    };
    const auto panel = [&](tessel_ui::Ui& ui) { rig.plugin.browse_panel(rig.ctx.ctx, "plant", ui); };
    const struct {
        const char* view;
        std::function<void(tessel_ui::Ui&)> draw;
        bool whole;
    } views[] = {
        {"topics page", tab(mqtt_ui::plugin::WorkspaceTab::Topics), false},
        {"browse panel", panel, false},
        {"packets page", tab(mqtt_ui::plugin::WorkspaceTab::Packets), true},
        {"session page", tab(mqtt_ui::plugin::WorkspaceTab::Session), true},
    };
    for (const auto& v : views) {
        rig.frame(v.draw);
        rig.frame(v.draw);  // the browse panel reads the store in the first frame, lists rows in the next
        EXPECT_TRUE(PluginProbe::engine(rig.plugin)->shared()->watches("plant")) << v.view;
        EXPECT_TRUE(rig.shows("plant/t-000")) << v.view << ": the first row is drawn";
        EXPECT_EQ(rig.shows("plant/t-499"), v.whole) << v.view << ": the last row is far off screen";
        EXPECT_TRUE(rig.shows("plant/t-499", true)) << v.view << ": a change that moves counts";
        EXPECT_TRUE(PluginProbe::engine(rig.plugin)->shared()->shows("plant", nullptr)) << v.view << ": a change other than a message";
    }

    // The browse panel beside a page of the whole connection: the page's filter wins.
    rig.frame([&](tessel_ui::Ui& ui) {
        panel(ui);
        tab(mqtt_ui::plugin::WorkspaceTab::Packets)(ui);
    });
    EXPECT_TRUE(rig.shows("plant/t-499"));
    rig.frame([](tessel_ui::Ui&) {});
    EXPECT_FALSE(rig.shows("plant/t-000", true)) << "nothing drawn: nothing wakes the window";
}

// A Sparkplug plant "sp": device d1 of edge node e1, 500 devices of e2, and e3's NDATA. In name
// order the topics list draws e1's DDATA and the first of e2's; the births and e3 are far off screen.
TEST(TopicWake, ASparkplugMessageWakesTheTopicsPageOnlyForTheDrawnRowsOfItsNodeThatReadIt) {
    WakeRig rig;
    mqtt_ui::store::Profile p;
    p.id = "sp";
    p.name = "Sparkplug plant";
    PluginProbe::store(rig.plugin).profiles.push_back(p);
    mqtt_engine::ConnState s;
    s.conn_id = "sp";
    s.generation = 1;
    s.status.value = mqtt_engine::SessionStatus::Up{};
    for (const char* topic : {"spBv1.0/G/DDATA/e1/d1", "spBv1.0/G/NBIRTH/e1", "spBv1.0/G/NBIRTH/e2", "spBv1.0/G/NDATA/e3"})
        mqtt_ui_test::arrive(s, topic);
    for (int i = 0; i < 500; ++i) mqtt_ui_test::arrive(s, fmt::format("spBv1.0/G/DDATA/e2/d-{:03}", i));
    PluginProbe::engine(rig.plugin)->shared()->write([&](mqtt_engine::shared::State& st) { st.conns.push_back(std::move(s)); });
    const auto shows = [&](const std::string& topic) {
        const auto parsed = SparkplugTopic::parse(topic);
        const TopicChange change{topic, false, &*parsed, false};
        return PluginProbe::engine(rig.plugin)->shared()->shows("sp", &change);
    };
    const auto tab = [&](mqtt_ui::plugin::WorkspaceTab which) {
        return [&rig, which](tessel_ui::Ui& ui) { rig.plugin.show_tab(rig.ctx.ctx, mqtt_ui::proto::tab_key(which, "sp"), ui); };
    };

    rig.frame(tab(mqtt_ui::plugin::WorkspaceTab::Topics));
    const struct {
        const char* what;
        std::string topic;
        bool shown;
    } cases[] = {
        {"NDATA of a node with no row drawn", "spBv1.0/G/NDATA/e3", false},
        {"its NBIRTH", "spBv1.0/G/NBIRTH/e3", false},
        {"NBIRTH of the node of the drawn DDATA row: the row's aliases", "spBv1.0/G/NBIRTH/e1", true},
        {"DDATA of a device of e2 far off screen", "spBv1.0/G/DDATA/e2/d-499", false},
        {"its DBIRTH: aliases of e2's drawn rows", "spBv1.0/G/DBIRTH/e2/d-499", true},
        {"DDEATH of d1, whose row is drawn", "spBv1.0/G/DDEATH/e1/d1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(shows(c.topic), c.shown) << "topics page: " << c.what;

    rig.frame(tab(mqtt_ui::plugin::WorkspaceTab::Sparkplug));
    for (const auto& c : cases) EXPECT_TRUE(shows(c.topic)) << "the Sparkplug page draws the whole picture: " << c.what;
}

}  // namespace
