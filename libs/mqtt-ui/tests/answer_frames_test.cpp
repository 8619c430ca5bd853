// The MQTT plug-in's Save dialogs answer from their own thread and wake the window: the frames an
// idle window draws after that wake-up, with no input, carry the export's toast to the shell.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include "engine_wait.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using mqtt_ui::plugin::WorkspaceTab;

std::vector<std::string> toast_titles(const std::vector<halvex::PluginRequest>& all) {
    std::vector<std::string> out;
    for (const auto& r : all)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(t->title);
    return out;
}

bool has_title_ending(const std::vector<std::string>& titles, std::string_view end) {
    return std::any_of(titles.begin(), titles.end(), [&](const std::string& t) { return t.ends_with(end); });
}

TEST(MqttAnswerFrames, EveryExportsAnswerReachesTheShellWithoutInput) {
    struct Case {
        const char* name;
        WorkspaceTab tab;
        const char* tool;
        const char* toast;  // how the toast's title ends
    };
    const Case cases[] = {
        {"topics_csv", WorkspaceTab::Topics, "Export CSV", " topics exported"},
        {"packets_capture", WorkspaceTab::Packets, "Export .pcapng", " packets exported"},
    };
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    // The chooser answers from the dialog's thread once the case lets it.
    std::shared_future<void> released;
    halvex::FileAnswer answer;
    const halvex::FileChooser chooser = [&](const halvex::FileRequest&) -> halvex::FileAnswer {
        released.wait();
        return answer;
    };
    f.ctx.file_chooser = &chooser;
    // Whether the window asks for a frame now (one asked for later, as a clock's tick, is not).
    const auto frame_due = [&] {
        const auto budget = harness.scheduler().sleep_budget(harness.now());
        return budget && *budget <= std::chrono::steady_clock::duration::zero();
    };
    plugin.tick(f.ctx, harness.ctx());
    plugin.run_command(f.ctx, "sim-start");
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return mqtt_ui_test::PluginProbe::sim_port(plugin).has_value(); }));
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        return mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("mqsim");
            return c && c->topics.contains("bench/sensors/temp-1");
        });
    }));
    // Disconnected, the session keeps what it saw. The simulator goes too: its status, written when
    // its clients or counters change, wakes the window at times of its own. Then nothing but the
    // dialogs wakes it.
    plugin.run_command(f.ctx, "disconnect:mqsim");
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        plugin.tick(f.ctx, harness.ctx());
        return mqtt_ui_test::PluginProbe::connection_state(plugin, "mqsim") == halvex::LinkState::NotConnected;
    }));
    const auto& engine = mqtt_ui_test::PluginProbe::engine(plugin);
    ASSERT_TRUE(engine->send(mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::StopSim{}}));
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] {
        return engine->shared()->read([](const mqtt_engine::shared::State& st) { return !st.sim_status.has_value(); });
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> release;
        released = release.get_future().share();
        answer = halvex::FileAnswer{dir / "picked" / c.name};
        const auto key = mqtt_ui::proto::tab_key(c.tab, "mqsim");
        // The shell's frame: the plug-in's turn, then its page.
        const auto frame = [&](tessel_ui::Ui& ui) {
            plugin.tick(f.ctx, ui.ctx());
            plugin.show_tab(f.ctx, key, ui);
        };
        harness.frame(frame);
        harness.frame(frame);
        ASSERT_TRUE(harness.item(c.tool));
        harness.click(harness.rect(c.tool).centre(), frame);
        // While the dialog waits the window settles: it does not draw frame after frame.
        ASSERT_LT(harness.idle(frame), 16) << "the window settles";
        f.requests.clear();
        // No input from here on: the dialog's thread answers and wakes the window, which draws only
        // the frames it asks for. The engine may also wake it once for the page just shown, from its
        // own thread and so at a moment of its own; that frame carries nothing of the export.
        release.set_value();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!has_title_ending(toast_titles(f.requests), c.toast) && std::chrono::steady_clock::now() < deadline) {
            if (frame_due()) ASSERT_LT(harness.idle(frame, 30), 30) << "the window settles after the answer";
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(has_title_ending(toast_titles(f.requests), c.toast)) << toast_titles(f.requests).size() << " toasts";
    }
    plugin.shutdown();
}

}  // namespace
