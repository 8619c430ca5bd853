// The shell's own widgets driven with the pointer and keys through the headless harness: the side
// panel's resize edge, the tab strip and the home page.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <gtest/gtest.h>

namespace halvex_test {
namespace {

using ::testing::_;
using ::testing::Return;

struct Pointer {
    ShellFixture& shell;
    void move(ImVec2 p) {
        shell.harness().move_mouse(p);
        shell.frame();
    }
    void down() {
        shell.harness().mouse_down();
        shell.frame();
    }
    void up() {
        shell.harness().mouse_up();
        shell.frame();
    }
    void click(ImVec2 p) {
        move(p);
        down();
        up();
    }
};

TEST(SideEdge, DraggingStopsAtTheLimitsAndCommitsOnRelease) {
    ShellFixture shell;  // 1280 points wide: docked, at most 720 wide
    Pointer pointer{shell};
    shell.frame();
    const float edge = shell.harness().rect("hvx-side-edge").centre().x;
    EXPECT_EQ(edge, 40 + 300);
    pointer.move({edge, 300});
    pointer.down();
    pointer.move({edge + 30, 300});
    pointer.move({edge + 60, 300});
    EXPECT_EQ(shell.app->settings.side_width, 300);  // nothing stored while dragging
    shell.frame();
    EXPECT_EQ(shell.harness().rect("hvx-side-edge").centre().x, edge + 60);  // the panel follows
    pointer.move({edge + 2000, 300});
    pointer.up();
    EXPECT_EQ(shell.app->settings.side_width, 720);
    EXPECT_EQ(shell.app->settings_writer.dirty_since(), shell.mono);
}

TEST(SideEdge, DoubleClickResetsAndArrowKeysStepBy16) {
    ShellFixture shell;
    shell.app->settings.side_width = 500;
    Pointer pointer{shell};
    shell.frame();
    const float edge = shell.harness().rect("hvx-side-edge").centre().x;
    pointer.click({edge, 300});
    pointer.click({edge, 300});
    EXPECT_EQ(shell.app->settings.side_width, 300);

    ASSERT_TRUE(shell.harness().item("hvx-side-edge")->has_focus);
    shell.harness().press_key(tessel_ui::Key::Right);
    shell.frame();
    EXPECT_EQ(shell.app->settings.side_width, 316);
    shell.harness().press_key(tessel_ui::Key::Left);
    shell.frame();
    shell.harness().press_key(tessel_ui::Key::Left);
    shell.frame();
    EXPECT_EQ(shell.app->settings.side_width, 284);
}

TEST(TabStripUi, ClickingSelectsAndTheCloseButtonClosesThatTab) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("a"), summary("b")}}}};
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault([](const TabKey& k) {
        return std::optional<TabTitle>(TabTitle{"x", "View " + *k.target, false});
    });
    shell.app->open_tab(view_of("a"));
    shell.app->open_tab(view_of("b"));
    Pointer pointer{shell};
    shell.frame();
    pointer.click(shell.harness().rect("tab-0").centre());
    EXPECT_EQ(shell.app->strip.active()->key.target, "a");

    pointer.click(shell.harness().rect("tab-x-1").centre());
    ASSERT_EQ(shell.app->strip.tabs.size(), 1u);
    EXPECT_EQ(shell.app->strip.tabs[0].key.target, "a");
}

TEST(HomePageUi, AStartRowQueuesItsActionAndAConnectRowOpensTheConnection) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
    ON_CALL(*shell.mocks[0], default_item(_)).WillByDefault(Return(std::optional<TabKey>(view_of("bench"))));
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault(Return(std::optional<TabTitle>(TabTitle{"x", "B", false})));
    Pointer pointer{shell};
    shell.frame();
    pointer.click(shell.harness().rect("Decode a frame, chunk or packet").centre());
    ASSERT_TRUE(shell.app->strip.active());
    EXPECT_EQ(shell.app->strip.active()->key.kind, "decoder");

    shell.app->queue(halvex::frame::act::CloseAllTabs{});
    shell.frame();
    shell.frame();
    pointer.click(shell.harness().rect("Name of bench").centre());
    ASSERT_TRUE(shell.app->strip.active());
    EXPECT_EQ(shell.app->strip.active()->key.target, "bench");
    EXPECT_TRUE(shell.app->expanded.contains("s:bench"));
}

}  // namespace
}  // namespace halvex_test
