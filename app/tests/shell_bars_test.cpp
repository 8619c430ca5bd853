// The window's bars inside the whole shell: the top bar's search field opens the palette with its
// entries, a chosen entry is carried out, the status bar's problem count opens the Problems section
// and the settings menu switches the theme.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

namespace halvex_test {
namespace {

using ::testing::Return;

struct Clicks {
    ShellFixture& shell;
    void at(ImVec2 p) {
        auto& h = shell.harness();
        h.move_mouse(p);
        shell.frame();
        h.mouse_down();
        shell.frame();
        h.mouse_up();
        shell.frame();
    }
    void on(std::string_view id) { at(shell.harness().rect(id).centre()); }
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) shell.frame();
    }
};

TEST(ShellBars, TheSearchFieldOpensThePaletteAndAChosenEntryIsCarriedOut) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    Clicks click{shell};
    shell.frame();
    click.on("top-search");
    click.settle();
    ASSERT_TRUE(shell.app->palette_open);
    ASSERT_EQ(shell.app->palette_rows.size(), shell.app->palette_actions.size());
    EXPECT_EQ(shell.app->palette_rows.front().title, "New connection…");
    ASSERT_TRUE(shell.harness().item("Open the project's tags"));

    click.on("Open the project's tags");
    click.settle();
    EXPECT_FALSE(shell.app->palette_open) << "closed by the choice";
    const model::Tab* active = shell.app->strip.active();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->key.kind, "tags");
    EXPECT_TRUE(shell.harness().item("crumb-0")) << "the tags tab's own breadcrumb segment";
}

TEST(ShellBars, TheProblemCountShowsTheProblemsSectionAndTheSettingsMenuSwitchesTheTheme) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    ProblemRow problem;
    problem.title = "Timeout";
    ON_CALL(*shell.mocks[0], problem_rows()).WillByDefault(Return(std::vector<ProblemRow>{problem}));
    Clicks click{shell};
    shell.frame();
    ASSERT_TRUE(shell.harness().item("problems"));
    click.on("problems");
    EXPECT_TRUE(shell.app->side_visible);
    EXPECT_EQ(shell.app->side_section, side_section::problems);

    ASSERT_TRUE(shell.app->dark);
    click.on(std::string(tessel_ui::icons::settings) + "Settings");
    click.settle();
    ASSERT_TRUE(shell.harness().item("Switch to light theme"));
    click.on("Switch to light theme");
    EXPECT_FALSE(shell.app->dark);
    EXPECT_FALSE(shell.app->settings.dark);
}

TEST(ShellBars, TheRecordButtonRecordsTheActiveTabsConnection) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    ON_CALL(*shell.mocks[0], tab_title(view_of("pump"))).WillByDefault(Return(TabTitle{tessel_ui::icons::table, "Unit 1"}));
    shell.app->open_tab(view_of("pump"));
    Clicks click{shell};
    shell.frame();
    click.on("record");
    ASSERT_TRUE(shell.app->recording);
    EXPECT_EQ(shell.app->recording->first, "pump");
    shell.advance(std::chrono::milliseconds(65'000));
    shell.frame();
    shell.frame();
    EXPECT_TRUE(shell.harness().item("record"));
}

}  // namespace
}  // namespace halvex_test
