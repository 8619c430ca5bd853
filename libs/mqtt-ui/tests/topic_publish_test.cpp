// The publish form of a topic's detail end to end: a message arrives from mosquitto_pub on a real
// mosquitto on loopback, the topics page shows it with its form, the form's payload, QoS and retain
// go through the plug-in into the publish dialog, and the dialog's publish reaches the broker: the
// session's own subscription receives it and a later mosquitto_sub reads it back as retained.
#include <mqtt_engine_testing/wire_fixture.hpp>
#include "engine_wait.hpp"

#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/topics/publish_section.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using mqtt_ui_test::PluginProbe;

using mqtt_ui::plugin::MqttPlugin;
namespace dialogs = mqtt_ui::dialogs;

constexpr std::string_view topic = "plant/line/setpoint";

TEST(TopicPublishForm, AFormsMessageReachesMosquittoThroughThePublishDialog) {
    if (!wire_test::have_mosquitto() || std::system("command -v mosquitto_sub > /dev/null") != 0)
        GTEST_SKIP() << "mosquitto or its clients are not installed";
    wire_test::Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    hvx_test::TempDir dir;
    MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                      mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }});
    mqtt_ui::store::Profile p;
    p.id = "line";
    p.name = "Line";
    p.initials = "LN";
    p.site = "bench";
    p.safety = mqtt_ui::store::Safety::Bench;
    p.url = fmt::format("mqtt://127.0.0.1:{}", broker.port());
    p.subs = {{1, "plant/#", 1, false, false, 0, ""}};
    ASSERT_TRUE(PluginProbe::store(plugin).upsert(p));
    ASSERT_TRUE(PluginProbe::connect(plugin, "line"));
    const auto& shared = PluginProbe::engine(plugin)->shared();
    const auto subscribed = [&] {
        return shared->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("line");
            return c && !c->subscriptions.empty() && c->subscriptions.front().state == mqtt_engine::SubscriptionItem::granted;
        });
    };
    ASSERT_TRUE(mqtt_ui_test::until(plugin, subscribed));
    const auto count = [&] {
        return shared->read([](const mqtt_engine::shared::State& st) -> std::uint64_t {
            const auto* c = st.find("line");
            const auto e = c ? c->topics.find(topic) : mqtt_engine::TopicTable::const_iterator{};
            return c && e != c->topics.end() ? e->second.count : 0;
        });
    };
    ASSERT_EQ(wire_test::run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-q", "2", "-t",
                                      std::string(topic), "-m", "21.5"}),
              0);
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return count() == 1; }));

    // The topics page with its only topic selected: tall enough for the whole inspector.
    tessel_ui::testing::Harness harness({.display = {1400, 1400}});
    halvex_test::CtxFixture f;
    const auto tab = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "line");
    const auto page = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    harness.frame(page);
    harness.frame(page);
    ASSERT_TRUE(harness.item("Retain")) << "the form is shown for a plain topic";

    // Type onto the end of the prefilled payload, pick QoS 2 and switch Retain on.
    harness.click(harness.rect(mqtt_ui::topics::payload_field_id(topic)).centre(), page);
    harness.type_text("0");
    harness.frame(page);
    const tessel_ui::Rect retain = harness.rect("Retain");
    float qos2 = 0;
    harness.frame([&](tessel_ui::Ui& ui) {
        tessel_ui::widgets::seg::Segment<int> chip;
        chip.label = "QoS 2";
        qos2 = tessel_ui::widgets::seg::chip_layout(ui.fonts(), chip, ui.colours().text, ui.colours().text_muted).width;
        page(ui);
    });
    // The row: the QoS picker, 8 px, the switch's 96 px, 8 px, "Publish…"; the picker ends with a
    // 2 px inset after its last chip.
    harness.click({retain.min.x - 8 - 2 - qos2 / 2, retain.centre().y}, page);
    harness.click(retain.centre(), page);
    harness.click({retain.max.x + 8 + 20, retain.centre().y}, page);

    ASSERT_TRUE(PluginProbe::dialog_host(plugin).dialog) << "Publish… opened the dialog";
    auto& dialog = std::get<mqtt_ui::publish::PublishDialog>(*PluginProbe::dialog_host(plugin).dialog);
    EXPECT_EQ(dialog.topic, topic);
    EXPECT_EQ(dialog.payload, "21.50");
    EXPECT_EQ(dialog.qos, 2);
    EXPECT_TRUE(dialog.retain);
    EXPECT_EQ(count(), 1u) << "nothing is sent from the pane itself";

    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_dialogs(f.ctx, ui); };
    harness.frame(draw);
    harness.frame(draw);
    harness.click(harness.rect("Publish").centre(), draw);
    ASSERT_TRUE(dialog.sent);
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return count() == 2; })) << "the session's own subscription receives it";
    EXPECT_EQ(shared->read([](const mqtt_engine::shared::State& st) {
        const auto& last = *st.find("line")->topics.find(topic)->second.last;
        return std::string(last.payload.begin(), last.payload.end());
    }),
              "21.50");
    const std::string command = fmt::format("timeout 10 mosquitto_sub -h 127.0.0.1 -p {} -q 2 -t {} -C 1 -W 8 -F '%r|%q|%p'",
                                            broker.port(), topic);
    EXPECT_EQ(hvx_test::command_output(command), "1|2|21.50\n");
    plugin.shutdown();
}

}  // namespace
