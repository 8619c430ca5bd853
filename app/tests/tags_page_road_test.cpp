// The tags page over the real Modbus and MQTT plug-ins with their bench simulators: the Modbus
// simulator's setpoint register is republished as an MQTT topic on the bench broker (by
// mosquitto_pub, standing in for a gateway), once faithfully and once wrong, and the page's gateway
// check shows both pairs with their verdicts, drawn frame by frame in the headless harness.
#include "tags_page_road.hpp"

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

}  // namespace
