// The publish and rebirth dialogs in harness frames against the real engine and its bench broker:
// a publish clicked in the dialog arrives at mosquitto_sub with its properties, and the outcome
// lines follow it; a live plant keeps "Publish" disabled until the confirmation is typed.
#include "engine_wait.hpp"

#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/sim/sim_config.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <mqtt_ui_testing/wall_clock.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace std::chrono_literals;
using mqtt_engine::EngineCommand;
using mqtt_ui::plugin::MqttPlugin;
namespace dialogs = mqtt_ui::dialogs;
namespace action = mqtt_ui::plugin::action;

struct Bench {
    hvx_test::TempDir dir;
    MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                      mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }}};
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) { plugin.show_dialogs(f.ctx, ui); };

    // A bench broker (with its simulated clients only when asked) and a connection to it.
    bool start(mqtt_ui::store::Safety safety, bool clients = false) {
        auto config = std::make_shared<mqtt_engine::SimConfig>();
        config->simulated_clients = clients;
        PluginProbe::engine(plugin)->send(EngineCommand{EngineCommand::StartSim{config}});
        if (!mqtt_ui_test::until(plugin, [&] { return PluginProbe::sim_port(plugin).has_value(); })) return false;
        mqtt_ui::store::Profile p;
        p.id = "line";
        p.name = "Line";
        p.initials = "LN";
        p.site = "bench";
        p.safety = safety;
        p.url = fmt::format("mqtt://127.0.0.1:{}", *PluginProbe::sim_port(plugin));
        p.sparkplug.on = clients;
        if (clients) p.subs = {{1, "spBv1.0/#", 0, false, false, 0, ""}};
        if (!PluginProbe::store(plugin).upsert(p) || !PluginProbe::connect(plugin, "line")) return false;
        return mqtt_ui_test::until(plugin, [&] { return PluginProbe::connection_state(plugin, "line") == halvex::LinkState::Connected; });
    }
    mqtt_ui::publish::PublishDialog& dialog() { return std::get<mqtt_ui::publish::PublishDialog>(*PluginProbe::dialog_host(plugin).dialog); }
    // Two frames: the dialog's body takes the form's height measured in the frame before.
    bool enabled(std::string_view id) {
        harness.frame(draw);
        harness.frame(draw);
        const auto item = harness.item(id);
        return item && tessel_ui::senses_click(item->sense);
    }
    bool has_toast(std::string_view title) const {
        return std::any_of(f.requests.begin(), f.requests.end(), [&](const halvex::PluginRequest& r) {
            const auto* t = std::get_if<halvex::request::ShowToast>(&r);
            return t && t->title == title;
        });
    }
};

TEST(PublishDialogFrame, APublishReachesMosquittoSubWithItsPropertiesAndIsFollowed) {
    if (std::system("command -v mosquitto_sub > /dev/null") != 0) GTEST_SKIP() << "mosquitto-clients missing";
    Bench b;
    ASSERT_TRUE(b.start(mqtt_ui::store::Safety::Bench));
    std::vector<mqtt_ui::plugin::MqttAction> actions{action::PrepareCommand{.conn = "line"}};
    PluginProbe::apply(b.plugin, b.f.ctx, actions);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_EQ(b.dialog().topic, "");
    EXPECT_FALSE(b.enabled("Publish")) << "an empty topic cannot be published";

    b.dialog().topic = "plant/line/valve";
    b.dialog().payload = R"({"open": true})";
    b.dialog().retain = true;
    b.dialog().expiry = "600";
    b.f.ctx.now_ms = 1'766'830'500'000;
    ASSERT_TRUE(b.enabled("Publish"));
    b.harness.click(b.harness.rect("Publish").centre(), b.draw);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_TRUE(b.dialog().sent);
    EXPECT_EQ(b.dialog().request, 1u);
    EXPECT_EQ(PluginProbe::dialog_host(b.plugin).next_request, 2u);
    EXPECT_TRUE(b.has_toast("Published to valve"));

    // The retained message is read back by an outside client connecting afterwards.
    const std::string command = fmt::format(
        "timeout 10 mosquitto_sub -h 127.0.0.1 -p {} -V mqttv5 -q 1 -t plant/line/valve -C 1 -W 8 -F '%r|%q|%C|%P|%p'",
        *PluginProbe::sim_port(b.plugin));
    const std::string out = hvx_test::command_output(command);
    EXPECT_EQ(out, "1|1|application/json|requested-by:hvx-ops|{\"open\": true}\n");

    ASSERT_TRUE(mqtt_ui_test::until(b.plugin, [&] {
        b.harness.frame(b.draw);
        return !b.dialog().lines.empty() && b.dialog().lines.front().state == mqtt_ui::publish::OutcomeLine::done;
    }));
    // Nobody else subscribes, and the bench broker says so.
    EXPECT_EQ(b.dialog().lines.front().text.substr(0, 36), "PUBACK 0x10 No matching subscribers ");
    EXPECT_FALSE(b.enabled("Publish")) << "one publish per dialog";
    b.f.ctx.now_ms += 1'501;
    b.harness.frame(b.draw);
    EXPECT_TRUE(b.dialog().finished) << "no subscription of this session: nothing to wait for";
    EXPECT_EQ(b.dialog().lines.back().text, "The broker now keeps this message: every new subscriber gets it until you clear it");
    b.harness.click(b.harness.rect("Done").centre(), b.draw);
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    b.plugin.shutdown();
}

TEST(PublishDialogFrame, ALivePlantPublishesOnlyAfterTheConfirmation) {
    Bench b;
    ASSERT_TRUE(b.start(mqtt_ui::store::Safety::Live));
    std::vector<mqtt_ui::plugin::MqttAction> actions{action::PrepareCommand{.conn = "line", .topic = "plant/line/cmd", .payload = "1"}};
    PluginProbe::apply(b.plugin, b.f.ctx, actions);
    EXPECT_FALSE(b.enabled("Publish"));
    b.dialog().confirm = "Cmd";
    EXPECT_FALSE(b.enabled("Publish"));
    b.dialog().confirm = "cmd";
    EXPECT_TRUE(b.enabled("Publish"));

    // A read-only connection opens no dialog at all.
    mqtt_ui::store::Profile ro = PluginProbe::store(b.plugin).profiles.back();
    ro.id = "ro";
    ro.safety = mqtt_ui::store::Safety::ReadOnly;
    ASSERT_TRUE(PluginProbe::store(b.plugin).upsert(ro));
    PluginProbe::dialog_host(b.plugin).dialog.reset();
    actions = {action::PrepareCommand{.conn = "ro"}, action::Rebirth{"ro", "n", std::nullopt}, action::Subscribe{.conn = "ro"}};
    PluginProbe::apply(b.plugin, b.f.ctx, actions);
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_TRUE(actions.empty());
    b.plugin.shutdown();
}

using mqtt_ui_test::wall_ms;

// The bench's edge node answers the NCMD with its births; the dialog follows them to "Done".
TEST(RebirthDialogFrame, TheBenchEdgeNodeAnswersTheNcmd) {
    Bench b;
    ASSERT_TRUE(b.start(mqtt_ui::store::Safety::Bench, true));
    const auto& shared = PluginProbe::engine(b.plugin)->shared();
    // The session joins after the node's first births and knows the node from its data; it asks for
    // a rebirth of its own at once. The dialog opens once those births are in: until then the dialog's
    // lines change under the test's click as they arrive, and the button moves away from it.
    const auto known = [&] {
        return shared->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("line");
            if (!c) return false;
            const auto node = c->sparkplug.nodes.find({"Bench", "bench-edge"});
            return node != c->sparkplug.nodes.end() && node->second.born;
        });
    };
    ASSERT_TRUE(mqtt_ui_test::until(b.plugin, known)) << shared->read([](const mqtt_engine::shared::State& st) {
        const auto* c = st.find("line");
        std::string out = c ? fmt::format("{} topics, {} subs:", c->topics.size(), c->subscriptions.size()) : "no entry";
        if (c)
            for (const auto& [key, node] : c->sparkplug.nodes)
                out += fmt::format(" {}/{} born {} devices {}", key.first, key.second, node.born, node.devices.size());
        return out;
    });
    std::vector<mqtt_ui::plugin::MqttAction> actions{action::Rebirth{"line", "bench-edge", std::nullopt}};
    PluginProbe::apply(b.plugin, b.f.ctx, actions);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    auto& dialog = std::get<mqtt_ui::sparkplug::RebirthDialog>(*PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_EQ(dialog.group, "Bench");

    b.f.ctx.now_ms = static_cast<std::uint64_t>(wall_ms());
    ASSERT_TRUE(b.enabled("Send NCMD"));
    b.harness.click(b.harness.rect("Send NCMD").centre(), b.draw);
    ASSERT_TRUE(dialog.sent);
    EXPECT_TRUE(b.has_toast("Rebirth asked of bench-edge"));
    ASSERT_TRUE(mqtt_ui_test::until(b.plugin, [&] {
        b.f.ctx.now_ms = static_cast<std::uint64_t>(wall_ms());
        b.harness.frame(b.draw);
        return dialog.finished;
    }));
    ASSERT_GE(dialog.lines.size(), 2u);
    EXPECT_TRUE(dialog.lines[0].text.starts_with("NCMD sent · QoS 0, so MQTT acknowledges nothing")) << dialog.lines[0].text;
    EXPECT_TRUE(dialog.lines[1].text.starts_with("NBIRTH seq 0 · bdSeq ")) << dialog.lines[1].text;
    EXPECT_EQ(dialog.lines[1].state, mqtt_ui::publish::OutcomeLine::done);
    EXPECT_TRUE(shared->read([](const mqtt_engine::shared::State& st) {
        return st.find("line")->sparkplug.nodes.at({"Bench", "bench-edge"}).born;
    }));
    EXPECT_FALSE(b.enabled("Send NCMD")) << "settled: only Done";
    b.plugin.shutdown();
}

}  // namespace
