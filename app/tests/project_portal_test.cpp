// Saving and opening a project through the shell, with the desktop's file chooser played by the
// tests' own portal on a private session bus: Ctrl+S on a project without a file asks the portal
// where, Ctrl+O asks which file, and the files written and read are real.
#include "desktop/session_bus.hpp"
#include "desktop/test_portal.hpp"
#include "frame/app.hpp"
#include "project/project_file.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/file_write.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace halvex_test {
namespace {

using namespace std::chrono_literals;
using namespace halvex;

class ProjectPortal : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus_.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started: " << bus_.error();
        portal_.emplace(bus_.address());
        ASSERT_EQ(portal_->error(), "");
        AppProbe::dialog_env(app()) = [address = bus_.address()](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS") return address;
            return std::nullopt;
        };
        AppProbe::home(app()) = dir_.path();
        AppProbe::project(app()) = project::Project::sample();
        shell_.frame();
    }
    frame::App& app() { return *shell_.app; }

    // Frames until the file dialog's answer was taken (the portal answers on its own thread).
    void until_answered() {
        for (int i = 0; i < 2000 && app().file_dialog_busy(); ++i) {
            std::this_thread::sleep_for(5ms);
            shell_.frame();
        }
        ASSERT_FALSE(app().file_dialog_busy()) << "the dialog never answered";
    }
    void press(tessel_ui::Key key) {
        shell_.harness().press_key(key, tessel_ui::mods::ctrl);
        shell_.frame();
    }

    TestSessionBus bus_;
    std::optional<TestPortal> portal_;
    ShellFixture shell_;
    ::hvx_test::TempDir dir_;
};

TEST_F(ProjectPortal, CtrlSAsksWhereThenCtrlOReadsItBack) {
    const auto path = dir_ / "site plans" / "floor.hvx.yaml";
    std::filesystem::create_directories(path.parent_path());
    portal_->set_behaviour({.response = 0, .uris = {"file://" + (dir_ / "site%20plans" / "floor.hvx.yaml").string()}});
    AppProbe::project(app()).dirty = true;
    press(tessel_ui::Key::S);
    ASSERT_TRUE(app().file_dialog_busy()) << "a project without a file asks where";
    until_answered();

    auto calls = portal_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "SaveFile");
    EXPECT_EQ(calls[0].title, "Save the project");
    EXPECT_EQ(calls[0].current_name, "plant-floor.hvx.yaml");
    EXPECT_FALSE(calls[0].current_folder);
    ASSERT_EQ(calls[0].filters.size(), 1u);
    EXPECT_EQ(calls[0].filters[0].first, "Halvex project");
    EXPECT_EQ(*hvx_core::read_file(path), project::sample_text());
    EXPECT_EQ(app().project().file_path, path);
    EXPECT_FALSE(app().project().dirty);
    EXPECT_EQ(app().settings().recent_projects, std::vector<std::string>{path.string()});

    // Opened again through the portal, in the folder of the project's file.
    AppProbe::project(app()) = project::Project{};
    AppProbe::project(app()).file_path = path;
    press(tessel_ui::Key::O);
    until_answered();
    calls = portal_->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "OpenFile");
    EXPECT_EQ(calls[1].title, "Open a project");
    EXPECT_EQ(calls[1].current_folder, path.parent_path().string());
    EXPECT_EQ(app().project().name, "Plant floor");
    EXPECT_EQ(project::yaml::write(app().project()), project::sample_text()) << "byte for byte";
}

TEST_F(ProjectPortal, ACancelledDialogChangesNothingAndAFailedOneSaysWhy) {
    portal_->set_behaviour({.response = 1});
    const project::Project before = app().project();
    press(tessel_ui::Key::O);
    until_answered();
    EXPECT_EQ(app().project(), before);
    EXPECT_FALSE(app().notice()) << "a cancel shows nothing";

    portal_->set_behaviour({.response = 2});
    press(tessel_ui::Key::O);
    for (int i = 0; i < 2000 && !app().notice(); ++i) {
        std::this_thread::sleep_for(5ms);
        shell_.frame();
    }
    ASSERT_TRUE(app().notice());
    EXPECT_EQ(app().notice()->title, "No file dialog");
    EXPECT_EQ(app().notice()->body, "The file dialog failed");
}

}  // namespace
}  // namespace halvex_test
