// The tags page over the real Modbus and MQTT plug-ins with their bench simulators: the Modbus
// simulator's setpoint register is republished as an MQTT topic on the bench broker (by
// mosquitto_pub, standing in for a gateway), once faithfully and once wrong, and the page's gateway
// check shows both pairs with their verdicts, drawn frame by frame in the headless harness.
#include "tags_page_road.hpp"

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace halvex;
using namespace std::chrono_literals;

struct Road : halvex_test::tags_road::Plugins {
    std::unique_ptr<tessel_ui::testing::Harness> harness =
        std::make_unique<tessel_ui::testing::Harness>(tessel_ui::testing::HarnessOptions{.display = {1800, 1100}});

    void frame() {
        harness->frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    // Frames until `done` holds, for at most 30 seconds of real time.
    template <class Done>
    bool frames_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The page's text without spaces (they paint nothing) or line breaks.
    std::string page_text() const {
        std::string out;
        for (const std::string& line : harness->text_lines_in(tessel_ui::Rect({0, 0}, {1800, 1100})))
            for (char ch : line)
                if (ch != ' ') out += ch;
        return out;
    }
};

TEST(TagsPageRoad, AModbusRegisterRepublishedOverMqttIsCheckedOnThePage) {
    if (!halvex_test::tags_road::have_mosquitto_pub()) GTEST_SKIP() << "mosquitto_pub is not installed";
    Road road;
    ASSERT_TRUE(road.frames_until([&] { return road.ready(); })) << "both simulators serve and the setpoint is read";
    ASSERT_TRUE(road.publish_copies());

    road.app->queue(frame::act::OpenTags{std::nullopt, frame::act::TagsView::Pairs});
    ASSERT_TRUE(road.frames_until([&] { return road.copies_arrived(); }))
        << "the broker hands both copies to the MQTT simulator's connection";
    road.frame();
    road.frame();
    const std::string page = road.page_text();
    EXPECT_NE(page.find("1of2pairsdisagree."), std::string::npos) << page;
    EXPECT_NE(page.find("Thetwoendsdisagree."), std::string::npos);
    EXPECT_NE(page.find("2source→publishedpairs"), std::string::npos);
    EXPECT_NE(page.find("Setpointviagateway"), std::string::npos);
    EXPECT_NE(page.find("Setpoint,badcopy"), std::string::npos);
    EXPECT_EQ(page.find("notbeenupdated"), std::string::npos) << "the faithful copy is no stale pair: it matches";
    EXPECT_NE(page.find("mismatch"), std::string::npos);
    EXPECT_NE(page.find("+7.50"), std::string::npos) << "the difference of the bad copy";
    EXPECT_NE(page.find("Connection:MQTTsimulatorMQTT"), std::string::npos) << "the inspector's published end";
}

// "Open at source" on the real Modbus plug-in: a double click on a tag's row opens the device tab of
// its unit with its register selected. The energy register is the map's twelfth at address 12, so a
// selection by the wrong one of the two would miss it.
TEST(TagsPageRoad, ADoubleClickOnAModbusTagOpensItsDeviceTabAtTheRegister) {
    Road road;
    halvex_test::AppProbe::project(*road.app).tags.push_back(
        halvex_test::tags_road::tag("cr.energy", halvex_test::tags_road::modbus_client, project::ModbusAddress{10, 12}));
    ASSERT_TRUE(road.frames_until([&] { return road.ready(); }));
    road.app->queue(frame::act::OpenTags{std::nullopt, frame::act::TagsView::Tags});
    road.frame();
    road.frame();
    // The fourth row of the tags grid, under the page's header strip.
    const tessel_ui::Rect header = road.harness->rect("page-header");
    const ImVec2 row{header.min.x + 100, header.max.y + 30 + 24 * 3 + 12};
    road.harness->move_mouse(row);
    road.frame();
    for (int click = 0; click < 2; ++click) {
        road.harness->mouse_down(0);
        road.frame();
        road.harness->mouse_up(0);
        road.frame();
    }
    ASSERT_EQ(road.app->fusion().selected, "cr.energy") << "the double click landed on the energy row";

    const TabKey device = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, halvex_test::tags_road::modbus_client);
    const auto selected_register = [&]() -> std::optional<std::uint16_t> {
        const mb_ui::plugin::ViewStateKey key{std::string(halvex_test::tags_road::modbus_client), mb_ui::proto::Device{10}};
        if (!road.modbus->view_memory().keeps(key)) return std::nullopt;
        const auto& view = std::get<mb_ui::plugin::DeviceViewState>(road.modbus->view_memory().kept(key));
        if (!view.selected || !view.device || *view.selected >= view.device->rows.rows.size()) return std::nullopt;
        const std::size_t index = view.device->rows.rows[*view.selected].index;
        const auto& map = mb_ui_test::PluginProbe::store(*road.modbus).maps.at(mb_ui_test::PluginProbe::store(*road.modbus).saved(halvex_test::tags_road::modbus_client)->devices.at(0).map_file);
        return std::get<std::shared_ptr<const mb_core::Map>>(map)->registers.at(index).address;
    };
    ASSERT_TRUE(road.frames_until([&] {
        const auto active = road.app->strip().active_tab;
        return active && road.app->strip().tabs[*active].key == device && selected_register();
    })) << "the device tab opened with a register selected";
    EXPECT_EQ(selected_register(), 12u);
}

}  // namespace
