// The command palette over the shell, as a user meets it: Ctrl K, a query typed, Enter. Each of the
// shell's own entries does what it says, and a query that matches nothing leaves the palette open.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace halvex_test {
namespace {

using namespace halvex;

struct PaletteActions : ::testing::Test {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("boiler")}}, {ProtocolKind::Mqtt, {}}}};

    PaletteActions() {
        AppProbe::registry(*shell.app).merge_connections();
        shell.frame();
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) shell.frame();
    }
    // Ctrl K, the query typed, then Enter on the first row.
    void run(std::string_view query) {
        shell.harness().press_key(tessel_ui::Key::K, tessel_ui::mods::ctrl);
        frames(3);
        ASSERT_TRUE(shell.app->palette().open);
        shell.harness().type_text(query);
        frames();
        shell.harness().press_key(tessel_ui::Key::Enter);
        frames(3);
    }
};

TEST_F(PaletteActions, EveryShellEntryDoesWhatItSays) {
    struct Case {
        std::string_view query;
        std::function<bool(const frame::App&)> done;
    } cases[] = {
        {"new connection", [](const frame::App& a) { return a.picker().is_open(); }},
        {"new site", [](const frame::App& a) { return a.dialogs().site && !a.dialogs().site->site; }},
        {"import and export", [](const frame::App& a) { return a.dialogs().transfer.has_value(); }},
        {"add tag", [](const frame::App& a) { return a.dialogs().tag && !a.dialogs().tag->editing; }},
        {"open the project's tags",
         [](const frame::App& a) { return a.strip().active() && a.strip().active()->key.kind == "tags"; }},
        {"decode a frame",
         [](const frame::App& a) { return a.strip().active() && a.strip().active()->key.kind == "decoder"; }},
        {"switch to light theme", [](const frame::App& a) { return !a.dark(); }},
    };
    for (const Case& c : cases) {
        AppProbe::picker(*shell.app).close();
        AppProbe::dialogs(*shell.app) = {};
        frames();
        run(c.query);
        EXPECT_FALSE(shell.app->palette().open) << c.query;
        EXPECT_TRUE(c.done(*shell.app)) << c.query;
    }
}

TEST_F(PaletteActions, EnterWithNothingMatchingChoosesNothingAndStaysOpen) {
    run("zzz nothing like it");
    EXPECT_TRUE(shell.app->palette().open);
    EXPECT_FALSE(shell.app->picker().is_open());
    EXPECT_FALSE(shell.app->dialogs().site);
    EXPECT_TRUE(shell.app->strip().tabs.empty());
}

}  // namespace
}  // namespace halvex_test
