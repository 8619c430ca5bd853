// The side panel's Recordings section over the real Modbus plug-in (without its engine, its folder
// scan run in place): a recording on disk is listed under its connection and opens the plug-in's
// recordings page; the running recording is listed first and its "Stop recording" button stops it.
#include "mqtt_shell_setup.hpp"
#include "shell_fixture.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace halvex;

// The app owns the plug-in, and `modbus` merely points into it. Members are destroyed in reverse
// order, so the app goes before `dir`, the folder its plug-in was given.
struct ModbusRecordings : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<frame::App> app;
    tessel_ui::testing::Harness harness;
    mb_ui::plugin::ModbusPlugin* modbus = nullptr;

    ModbusRecordings() {
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        // The body has finished by the time this returns, so the tests can wait by drawing frames
        // and have no thread to join.
        options.spawn_scan = [](std::function<void()> body) {
            body();
            return true;
        };
        auto plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"},
            options);
        // The address is taken before the next line hands ownership on; after that `plugin` can no
        // longer supply it.
        modbus = plugin.get();
        app = halvex_test::shell_over(std::move(plugin));
        halvex_test::AppProbe::settings(*app).side_width = 520;  // room for a whole subtitle
        halvex_test::AppProbe::side(*app).set_layout(SideSection::Recordings, true);
        app->set_clocks({.wall_ms = [] { return std::uint64_t(1'700'000'000'000); }});
    }
    const mb_engine::ConnectionProfile& client() const { return mb_ui_test::PluginProbe::store(*modbus).connections.at(1); }
    // Three frames by default, because a queued action or a released button may show its result a
    // frame or more later.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) harness.frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    // Hover, press and release each get a frame of their own, so the widgets see them as separate
    // events. A failed ASSERT leaves this helper alone; the calling test goes on.
    void click(std::string_view id) {
        ASSERT_TRUE(harness.item(id)) << id;
        harness.move_mouse(harness.rect(id).centre());
        frames(1);
        harness.mouse_down();
        frames(1);
        harness.mouse_up();
        frames();
    }
    // What a user reads in the item, line by line, the lines joined by "|" (blanks paint nothing).
    std::string text(std::string_view id) const { return lines_in(harness.rect(id)); }
    std::string lines_in(const tessel_ui::Rect& area) const {
        std::string out;
        for (const auto& line : harness.text_lines_in(area)) out += (out.empty() ? "" : "|") + line;
        return out;
    }
    std::string panel_text() const { return lines_in({{40, 0}, {40 + app->settings().side_width, 800}}); }
};

TEST_F(ModbusRecordings, ARecordingOnDiskNamesItsConnectionAndOpensTheRecordingsPage) {
    const std::string stem = client().id + "-20260313-091500";
    std::filesystem::create_directories(dir / "modbus" / "recordings");
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the next frame. It holds 7 bytes: "time", a line break, "1" and a line break.
    std::ofstream(dir / "modbus" / "recordings" / (stem + "-readings.csv")) << "time\n1\n";
    frames();
    const std::string row = "list-row:" + stem;
    ASSERT_TRUE(harness.item(row));
    std::string name = client().name;
    std::erase(name, ' ');  // the harness reads glyphs; blanks paint none
    // The stem's 20260313-091500 gives "Mar13,09:15", the one line under the header gives
    // "1reads", and the file's size gives "7B".
    EXPECT_EQ(text(row), std::string(tessel_ui::icons::circle_dot) + stem + "|" + name + "·Mar13,09:15·1reads·7B");

    click(row);
    ASSERT_TRUE(app->strip().active());
    EXPECT_EQ(mb_ui::proto::parse_tab_key(app->strip().active()->key),
              std::optional<mb_ui::proto::ViewTarget>(mb_ui::proto::Recordings{}));
}

TEST_F(ModbusRecordings, TheRunningRecordingComesFirstAndItsStopButtonStopsIt) {
    frames();
    // Finding the hint here first gives its absence further down a meaning.
    const std::string none = panel_text();
    EXPECT_NE(none.find("Norecordingsyet."), std::string::npos) << none;

    app->queue(frame::act::ToggleRecording{client().id});
    frames();
    ASSERT_TRUE(app->recording());
    // A running recording's row goes by the connection's name, where a file on disk goes by its
    // stem.
    const std::string row = "list-row:Recording " + client().name;
    ASSERT_TRUE(harness.item(row));
    std::string name = client().name;
    std::erase(name, ' ');
    EXPECT_EQ(text(row), std::string(tessel_ui::icons::circle_dot) + "Recording" + name + "|REC00:00·stoptosave");
    const std::string shown = panel_text();
    EXPECT_EQ(shown.find("Norecordingsyet."), std::string::npos) << "a running recording is one to show";

    // The row comes first: if this click ended the recording, the next one would have nothing left
    // to stop.
    click(row);
    EXPECT_TRUE(app->recording()) << "a click on the row leaves the recording running";
    click("Stop recording");
    EXPECT_FALSE(app->recording());
}

}  // namespace
