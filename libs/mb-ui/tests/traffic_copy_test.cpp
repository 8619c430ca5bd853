// The Traffic page draws from its own copy of the frame log, kept in step with the engine's from
// frame to frame rather than copied whole. Through the headless harness on an offline plug-in whose
// log the test changes between frames as the engine would: frames leave at the front and arrive at
// the back, the log is cleared, and an edit numbers it afresh with stamps the copy already holds.
// After each change the page lists exactly the engine's frames, newest first in the inspector.
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/traffic/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::FrameRecord;

// An answered read of `unit`, started `start_us` into the engine's clock.
FrameRecord frame(std::uint64_t seq, std::uint8_t unit, std::uint64_t start_us) {
    FrameRecord f;
    f.seq = seq;
    f.unit = unit;
    f.fc = 3;
    f.start_us = start_us;
    f.end_us = start_us + 9'000;
    f.request = {0x00, std::uint8_t(seq), 0x00, 0x00, 0x00, 0x06, unit, 0x03, 0x00, 0x00, 0x00, 0x01};
    f.response = {0x00, std::uint8_t(seq), 0x00, 0x00, 0x00, 0x05, unit, 0x03, 0x02, 0x00, 0x2A};
    f.outcome = {mb_engine::FrameOutcome::Ok{}};
    return f;
}

struct TrafficCopy : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    tessel_ui::testing::Harness harness{{{1400, 900}}};
    mb_ui::traffic::TrafficState state;

    void SetUp() override {
        mb_engine::model::ConnectionModel c;
        c.profile.id = "plc";
        c.profile.name = "PLC";
        c.profile.transport = {mb_engine::TcpTransport{"127.0.0.1", 1502, std::nullopt}};
        c.profile.devices = {{"A", "", std::nullopt, true, 1}, {"B", "", std::nullopt, true, 2}};
        c.state = {mb_engine::conn::ConnState::Connected{}};
        PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
    }
    mb_engine::model::ConnectionModel& live() { return PluginProbe::idle_state(*plugin).connections.back(); }
    // The engine logs a frame: the oldest leaves a full log.
    void log(std::uint8_t unit, std::size_t keep = 5) {
        auto& c = live();
        if (c.frames.size() >= keep) c.frames.pop_front();
        c.frames.push_back(frame(c.frame_count + 1, unit, 1'000'000 + c.frame_count * 250'000));
        ++c.frame_count;
        ++PluginProbe::idle_state(*plugin).version;
    }
    // What the page says after a frame: the header line and the inspector's subtitle.
    std::string drawn() {
        harness.frame([&](tessel_ui::Ui& ui) {
            mb_ui::plugin::ViewCtx view = plugin->page_ctx();
            mb_ui::traffic::show_traffic(ui, view, state, "plc");
        });
        // The harness joins a line's runs without spaces; the time of day after the subtitle's
        // last dot is the wall clock's and left out.
        const auto head = harness.rect("traffic-head");
        std::string text = harness.text_in(head);
        text = text.substr(0, text.find("newest"));
        for (const auto& line : harness.text_lines_in({{head.min.x, head.max.y}, {100'000, 100'000}}))
            if (line.starts_with("#")) text += " | " + line.substr(0, line.rfind("\u00b7"));
        return text;
    }
    // The header and inspector as they read for the engine's log now.
    std::string expected() {
        const auto& frames = live().frames;
        if (frames.empty()) return "0frames0kept\u00b7";
        return fmt::format("{}frames{}kept\u00b7 | #{}\u00b7unit{}", frames.size(), frames.size(), frames.back().seq,
                           frames.back().unit);
    }
};

TEST_F(TrafficCopy, TheListFollowsTheEnginesLogThroughEveryChange) {
    for (std::uint8_t unit : {1, 2, 1}) log(unit);
    EXPECT_EQ(drawn(), expected()) << "the first copy";
    // Seven more frames through a log of five: the first ones left it.
    for (std::uint8_t unit : {2, 2, 1, 2, 1, 1, 2}) log(unit);
    ASSERT_EQ(live().frames.front().seq, 6u);
    EXPECT_EQ(drawn(), expected()) << "frames left at the front and arrived at the back";

    live().frames.clear();
    ++PluginProbe::idle_state(*plugin).version;
    EXPECT_EQ(drawn(), expected()) << "the log cleared";
    log(2);
    ASSERT_EQ(live().frames.back().seq, 11u);
    EXPECT_EQ(drawn(), expected()) << "a frame after the log was cleared";

    // An edit replaces the connection: its log counts from 1 again and reaches the stamp of the
    // copy's newest frame with another frame.
    live().frames.clear();
    live().frame_count = 0;
    for (int i = 0; i < 11; ++i) log(1);
    ASSERT_EQ(live().frames.back().seq, 11u);
    EXPECT_EQ(drawn(), expected()) << "a log numbered afresh";
}

}  // namespace
