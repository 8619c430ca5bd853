// The shell over the real Modbus plug-in (without its engine): what a user reaches of it through the
// explorer, drawn frame by frame in the headless harness.
#include "shell_fixture.hpp"

#include <mb_ui/plugin.hpp>
#include <mb_ui/proto.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using halvex_test::Pointer;

struct ModbusShell {
    hvx_test::TempDir dir;
    std::unique_ptr<frame::App> app;
    std::unique_ptr<tessel_ui::testing::Harness> harness = std::make_unique<tessel_ui::testing::Harness>();

    ModbusShell() {
        mb_ui::PluginOptions options;
        options.start_engine = false;
        std::vector<PluginEntry> entries;
        entries.push_back(PluginEntry{std::make_unique<mb_ui::ModbusPlugin>(
                                          mb_ui::ModbusPlugin::Folders{dir / "modbus", dir / "modbus" / "maps",
                                                                       dir / "modbus" / "recordings"},
                                          options),
                                      false});
        project::Project project;
        project.name = "Test";
        project.default_file_name = "test.hvx.yaml";
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{},
                                           std::nullopt);
    }
    void frame() {
        harness->frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void click(ImVec2 p) {
        harness->move_mouse(p);
        frame();
        harness->mouse_down();
        frame();
        harness->mouse_up();
        frame();
    }
};

TEST(ModbusShell, DoubleClickingTheSimulatorConnectionOpensItsTab) {
    ModbusShell shell;
    // A page of the TCP client first, so that the home page's own "Simulator" row is not drawn.
    shell.app->open_tab(mb_ui::proto::view_key(mb_ui::proto::Bus{}, "simulator-client"));
    shell.frame();
    shell.frame();
    ASSERT_TRUE(shell.harness->item("Simulator"));
    const ImVec2 row = shell.harness->rect("Simulator").centre();
    shell.click(row);
    shell.click(row);
    shell.frame();
    ASSERT_TRUE(shell.app->strip().active());
    EXPECT_EQ(shell.app->strip().active()->key, mb_ui::proto::view_key(mb_ui::proto::Simulator{}, "simulator"));
}

}  // namespace
