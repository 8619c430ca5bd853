// The shell over the real MQTT plug-in (without its engine): a client certificate about to expire is
// listed in the Problems section and counted in the status bar, the status bar carries the MQTT
// part of the active tab's connection, and the top bar its breadcrumbs; drawn frame by frame in the
// headless harness; a recording refused at its start switches the shell's record toggle off.
#include "frame/bars/breadcrumb.hpp"
#include "frame/bars/status_segments.hpp"
#include "mqtt_shell_setup.hpp"
#include "shell_fixture.hpp"

#include <mqtt_ui/plugin/ids.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;

struct MqttShell {
    hvx_test::TempDir dir;
    std::unique_ptr<frame::App> app;
    std::unique_ptr<tessel_ui::testing::Harness> harness = std::make_unique<tessel_ui::testing::Harness>();

    explicit MqttShell(const std::filesystem::path& cert) : app(halvex_test::mqtt_shell(dir.path(), cert)) {}
    void frame() {
        harness->frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void click(std::string_view id) {
        const ImVec2 p = harness->rect(id).centre();
        harness->move_mouse(p);
        frame();
        harness->mouse_down();
        frame();
        harness->mouse_up();
        frame();
    }
};

TEST(MqttShell, AnExpiringClientCertificateIsListedCountedAndLeadsToTheCertificates) {
    hvx_test::TempDir pki;
    const auto cert = pki / "client.pem";
    ASSERT_TRUE(halvex_test::make_client_certificate(cert, pki / "client.key"));

    MqttShell shell(cert);
    for (int i = 0; i < 3; ++i) shell.frame();

    const std::string row = "list-row:Client certificate expires in 5 days";
    ASSERT_TRUE(shell.harness->item(row)) << "the Problems section lists it";

    const auto bar = frame::status_bar_model(shell.app->registry(), shell.app->strip(), "test.hvx.yaml", true);
    std::vector<std::string> texts;
    for (const auto& s : bar.segments) texts.push_back(s.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1 problem"), texts.end()) << testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "mqtts://127.0.0.1:1"), texts.end()) << "the broker URL at the right";
    const auto* identity = std::get_if<tessel_ui::chrome::statusbar::Metric>(&bar.segments.front().kind);
    ASSERT_TRUE(identity);
    EXPECT_EQ(bar.segments.front().text, "Line 3");
    EXPECT_EQ(identity->label, "MQTT 5 · TLS") << "no session yet: the URL says TLS";

    std::vector<std::string> crumbs;
    for (const auto& c : frame::breadcrumb(shell.app->registry(), shell.app->strip(), "test.hvx.yaml")) crumbs.push_back(c.label);
    EXPECT_EQ(crumbs, (std::vector<std::string>{"127.0.0.1:1", "Topics"}));

    shell.click(row);
    EXPECT_EQ(shell.app->side().section(), SideSection::Certificates);
    EXPECT_TRUE(shell.app->side().visible());
}

// The record toggle lives in the shell: a recording that the plug-in cannot start (its folder is a
// file, not a folder) switches it off again at once.
TEST(MqttShell, ARecordingRefusedAtItsStartSwitchesTheToggleOff) {
    hvx_test::TempDir pki;
    MqttShell shell(pki / "absent.pem");
    std::filesystem::create_directories(shell.dir / "mqtt");
    hvx_test::write_text(shell.dir / "mqtt" / "recordings", "not a folder");
    shell.frame();
    shell.app->queue(frame::act::ToggleRecording{"line"});
    bool was_on = false;
    for (int i = 0; i < 3; ++i) {
        shell.frame();
        was_on = was_on || shell.app->recording();
    }
    EXPECT_TRUE(was_on) << "the toggle went on";
    EXPECT_FALSE(shell.app->recording()) << "and off again: the top bar counts nothing";
}

}  // namespace
