// The shell over the three real plug-ins, started from their files in a configuration folder of the
// test's own and quit as the window quits: the window's one inspector width, kept by the OPC UA
// plug-in while the Modbus plug-in's file stays as it was, and the site a connection saved without
// one is shown under.
#include "frame/app.hpp"
#include "plugins.hpp"
#include "registry/registry.hpp"

#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_test/support.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace halvex;
namespace inspector = tessel_ui::widgets::inspector;

// The configuration folder the plug-ins read at start, and never the bench's own port 4841.
struct Folders {
    hvx_test::TempDir config;
    hvx_test::ScopedEnv dir{"HALVEX_CONFIG_DIR", config.path().string()};
    hvx_test::ScopedEnv bench_port{"OPC_UI_SIM_PORT", "0"};
};

struct Start {
    std::unique_ptr<frame::App> app;
    tessel_ui::testing::Harness harness;

    Start() {
        project::Project project;
        project.name = "Test";
        project.default_file_name = "test.hvx.yaml";
        app = std::make_unique<frame::App>(Registry::build(plugin_factories(), 1'700'000'000'000), std::move(project),
                                           Settings{}, std::nullopt);
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() {
        harness.frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void quit() {
        frame();
        app->on_exit();
    }
};

TEST(InspectorWidth, OneOwnerKeepsItAndTheModbusFileStaysAsItWas) {
    Folders folders;
    const auto& config = folders.config;
    const auto modbus = config / "modbus" / "settings.json";
    const auto opcua = config / "opcua" / "settings.json";
    hvx_test::write_text(modbus, R"({"notation": "protocol", "polling": true, "inspector_width": 412.5})");
    hvx_test::write_text(opcua, R"({"inspector_width": 450})");
    {
        Start start;
        EXPECT_EQ(inspector::stored_width(start.harness.ctx()), 450) << "the saved width is shown";
        start.quit();
    }
    EXPECT_NE(hvx_test::read_text(modbus).find("\"inspector_width\": 412.5\n"), std::string::npos)
        << hvx_test::read_text(modbus);

    // A width the user drags to is the one the next start shows.
    {
        Start start;
        inspector::width(start.harness.ctx(), 520);
        start.quit();
    }
    EXPECT_NE(hvx_test::read_text(opcua).find("\"inspector_width\": 520.0,"), std::string::npos)
        << hvx_test::read_text(opcua);
    EXPECT_NE(hvx_test::read_text(modbus).find("\"inspector_width\": 412.5\n"), std::string::npos);
    Start again;
    EXPECT_EQ(inspector::stored_width(again.harness.ctx()), 520);
    again.quit();
}

TEST(SiteSpelling, AConnectionSavedWithoutASiteShowsUnderUnsortedAsSaved) {
    Folders folders;
    opc_ui::store::Profile kiln;
    kiln.id = "kiln";
    kiln.name = "Kiln";
    kiln.site = "";
    kiln.url = "opc.tcp://127.0.0.1:1/ua";
    hvx_test::write_text(folders.config / "opcua" / "workspace.json", opc_ui::store::workspace_text({}, {kiln}));
    Start start;
    start.frame();
    std::string window;
    for (const auto& line : start.harness.text_lines_in(start.harness.ctx().screen_rect())) window += line + "\n";
    EXPECT_NE(window.find("Unsorted1"), std::string::npos) << "the explorer's site row: " << window;
    EXPECT_NE(window.find("KilnUA\u00b7Unsorted"), std::string::npos) << "the home page's row: " << window;
    EXPECT_EQ(window.find("unsorted"), std::string::npos) << window;
    start.quit();
}

}  // namespace
