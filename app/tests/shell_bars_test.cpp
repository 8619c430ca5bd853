// The window's bars inside the whole shell: the top bar's search field opens the palette with its
// entries, a chosen entry is carried out, the status bar's problem count opens the Problems section,
// the settings menu switches the theme, the connection segments open the connection menus, and a
// bar's menu closes only when one of its entries is chosen.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

#include <gtest/gtest.h>

namespace halvex_test {
namespace {

using ::testing::_;
using ::testing::Return;

TEST(ShellBars, TheSearchFieldOpensThePaletteAndAChosenEntryIsCarriedOut) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    Pointer pointer{shell};
    shell.frame();
    pointer.click("top-search");
    pointer.settle();
    ASSERT_TRUE(shell.app->palette().open);
    ASSERT_EQ(shell.app->palette().rows.size(), shell.app->palette().actions.size());
    EXPECT_EQ(shell.app->palette().rows.front().title, "New connection…");
    ASSERT_TRUE(shell.harness().item("Open the project's tags"));

    pointer.click("Open the project's tags");
    pointer.settle();
    EXPECT_FALSE(shell.app->palette().open) << "closed by the choice";
    const model::Tab* active = shell.app->strip().active();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->key.kind, "tags");
    EXPECT_TRUE(shell.harness().item("crumb-0")) << "the tags tab's own breadcrumb segment";
}

TEST(ShellBars, TheProblemCountShowsTheProblemsSectionAndTheSettingsMenuSwitchesTheTheme) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    ProblemRow problem;
    problem.title = "Timeout";
    ON_CALL(*shell.mocks[0], problem_rows()).WillByDefault(Return(std::vector<ProblemRow>{problem}));
    Pointer pointer{shell};
    shell.frame();
    ASSERT_TRUE(shell.harness().item("problems"));
    pointer.click("problems");
    EXPECT_TRUE(shell.app->side().visible());
    EXPECT_EQ(shell.app->side().section(), SideSection::Problems);

    ASSERT_TRUE(shell.app->dark());
    pointer.click(std::string(tessel_ui::icons::settings) + "Settings");
    pointer.settle();
    ASSERT_TRUE(shell.harness().item("Switch to light theme"));
    pointer.click("Switch to light theme");
    EXPECT_FALSE(shell.app->dark());
    EXPECT_FALSE(shell.app->settings().dark);
}

TEST(ShellBars, TheRecordButtonRecordsTheActiveTabsConnection) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    ON_CALL(*shell.mocks[0], tab_title(view_of("pump"))).WillByDefault(Return(TabTitle{tessel_ui::icons::table, "Unit 1"}));
    shell.app->open_tab(view_of("pump"));
    Pointer pointer{shell};
    shell.frame();
    pointer.click("record");
    ASSERT_TRUE(shell.app->recording());
    EXPECT_EQ(shell.app->recording()->first, "pump");
    shell.advance(std::chrono::milliseconds(65'000));
    shell.frame();
    shell.frame();
    EXPECT_TRUE(shell.harness().item("record"));
}

// The recording's time runs on the monotonic clock: the top bar, the side list and the stop toast tell
// how long it ran whichever way the wall clock was set meanwhile.
TEST(ShellBars, TheRecordingTimeIsNotMovedByAStepOfTheWallClock) {
    for (const std::int64_t step : {-3'600'000, 3'600'000}) {
        ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
        AppProbe::side(*shell.app).set_layout(halvex::SideSection::Recordings, true);
        shell.frame();
        shell.app->queue(frame::act::ToggleRecording{std::string("pump")});
        shell.frame();
        ASSERT_TRUE(shell.app->recording());
        shell.advance(std::chrono::milliseconds(65'000));
        shell.wall_ms = std::uint64_t(std::int64_t(shell.wall_ms) + step);
        shell.frame();
        shell.frame();
        EXPECT_EQ(shell.harness().text_in(shell.harness().rect("record")),
                  std::string(tessel_ui::icons::square) + "REC01:05")
            << step;
        const std::string row = "list-row:Recording Name of pump";
        ASSERT_TRUE(shell.harness().item(row)) << step;
        const std::vector<std::string> lines = shell.harness().text_lines_in(shell.harness().rect(row));
        ASSERT_EQ(lines.size(), 2u) << step;
        EXPECT_EQ(lines[1], "REC01:05\u00b7stoptosave") << step;

        shell.app->queue(frame::act::ToggleRecording{});
        shell.frame();
        ASSERT_TRUE(shell.app->notice()) << step;
        EXPECT_EQ(shell.app->notice()->title, "Recording stopped");
        EXPECT_EQ(shell.app->notice()->body, "Name of pump \u00b7 1.1 min") << step;
    }
}

TEST(ShellBars, TheConnectionSegmentsOpenTheConnectionMenus) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump"), summary("press")}}});
    AppProbe::project(*shell.app).sites = {{"bench", "Bench"}, {"annex", "Annex"}};
    ShellMock& modbus = *shell.mocks[0];
    ON_CALL(modbus, default_item(_)).WillByDefault([](std::string_view id) { return view_of(std::string(id)); });
    ON_CALL(modbus, tab_title(_)).WillByDefault(Return(TabTitle{tessel_ui::icons::table, "Unit 1"}));
    Pointer pointer{shell};
    shell.frame();
    auto& h = shell.harness();

    // Without a tab the chip and the connection count open the switch-connection menu.
    pointer.click("workspace-chip");
    pointer.settle();
    ASSERT_TRUE(h.item("Switch connection"));
    pointer.click("Name of press");
    pointer.settle();
    const model::Tab* active = shell.app->strip().active();
    ASSERT_TRUE(active) << "the chosen connection opened";
    EXPECT_EQ(active->key.target, "press");
    EXPECT_FALSE(h.item("Switch connection") || h.item("Move to site")) << "closed by the choice";

    pointer.click("count");
    pointer.settle();
    EXPECT_TRUE(h.item("Switch connection"));
    h.press_key(tessel_ui::Key::Escape);
    pointer.settle();
    EXPECT_FALSE(h.item("Switch connection")) << "closed by Escape";

    // The active connection's chip and status identity open its own menu: the plug-in's entries,
    // then the move to another site.
    EXPECT_CALL(modbus, connection_menu(_, std::string_view("press"), _)).Times(::testing::AtLeast(1));
    pointer.click("workspace-chip");
    pointer.settle();
    EXPECT_TRUE(h.item("Move to site"));
    EXPECT_TRUE(h.item("Annex"));
    pointer.click(ImVec2{640, 400});
    pointer.settle();
    EXPECT_FALSE(h.item("Move to site"));
    pointer.click("status-0");
    pointer.settle();
    EXPECT_TRUE(h.item("Move to site"));
}

TEST(ShellBars, ABarMenuClosesOnlyWhenAnEntryIsChosen) {
    ShellFixture shell({{ProtocolKind::Modbus, {summary("pump")}}});
    AppProbe::project(*shell.app).sites = {{"bench", "Bench"}, {"annex", "Annex"}};
    ShellMock& modbus = *shell.mocks[0];
    ON_CALL(modbus, tab_title(_)).WillByDefault(Return(TabTitle{tessel_ui::icons::table, "Unit 1"}));
    // The plug-in's own entry, unavailable for now.
    ON_CALL(modbus, connection_menu(_, _, _)).WillByDefault([](PluginCtx&, std::string_view, tessel_ui::Ui& menu) {
        tessel_ui::widgets::menu_item(menu, tessel_ui::icons::x, "Disconnect", std::nullopt, false, false, 2);
    });
    shell.app->open_tab(view_of("pump"));
    Pointer pointer{shell};
    shell.frame();
    auto& h = shell.harness();
    pointer.click("workspace-chip");
    pointer.settle();
    ASSERT_TRUE(h.item("Disconnect"));

    const tessel_ui::Rect disabled = h.rect("Disconnect");
    pointer.click("Disconnect");
    pointer.settle();
    EXPECT_TRUE(h.item("Move to site")) << "a disabled entry is no choice";
    pointer.click(ImVec2{disabled.min.x - 4, disabled.centre().y});  // the menu's inner margin
    pointer.settle();
    EXPECT_TRUE(h.item("Move to site")) << "nor is the menu's padding";

    EXPECT_CALL(modbus, move_connection(_, std::string_view("pump"), std::string_view("annex")))
        .WillOnce(Return(hvx_core::ok()));
    ASSERT_TRUE(h.item("Annex"));
    pointer.click("Annex");
    pointer.settle();
    EXPECT_FALSE(h.item("Move to site")) << "closed by the choice";
}

}  // namespace
}  // namespace halvex_test
