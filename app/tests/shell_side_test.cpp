#include "shell_fixture.hpp"

#include "frame/side/stripe.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace halvex;
using halvex_test::ShellFixture;
using halvex_test::summary;

// The stripe's area in the window: below the 40-point top bar, above the 26-point status bar.
tessel_ui::Rect stripe_area() { return tessel_ui::Rect({0, 40}, {40, 800 - 26}); }

TEST(ShellSide, TheStripeSwitchesAndHidesTheSidePanel) {
    ShellFixture f({{ProtocolKind::Modbus, {summary("linea")}}});
    f.frame();
    ASSERT_TRUE(f.app->side.visible());
    ASSERT_EQ(f.app->side.section(), SideSection::Explorer);
    // The harness's click draws its own body; the whole shell is driven frame by frame instead.
    halvex_test::Pointer pointer{f};
    auto press = [&](SideSection section) {
        pointer.click(frame::stripe_button_rect(stripe_area(), std::to_underlying(section)).centre());
    };
    press(SideSection::Problems);
    EXPECT_EQ(f.app->side.section(), SideSection::Problems);
    EXPECT_EQ(f.app->settings.side, "problems");
    press(SideSection::Problems);
    EXPECT_FALSE(f.app->side.visible()) << "a second click on the shown section hides the panel";
    press(SideSection::Project);
    EXPECT_TRUE(f.app->side.visible());
    EXPECT_EQ(f.app->side.section(), SideSection::Project);
}

TEST(ShellSide, TheExplorerSearchOpensTheSitesAndFindsTheConnection) {
    auto line = summary("linea", ProtocolKind::Modbus, LinkState::NotConnected, "bench");
    line.name = "Line A";
    auto press = summary("press", ProtocolKind::Modbus, LinkState::NotConnected, "hall");
    press.name = "Press";
    ShellFixture f({{ProtocolKind::Modbus, {line, press}}});
    // The home page lists the connections too: only rows inside the side panel count.
    auto in_tree = [&](std::string_view row) {
        const auto item = f.harness().item(row);
        return item && item->rect.max.x <= 40 + f.app->settings.side_width + 1;
    };
    f.frame();
    f.app->explorer.expanded.clear();
    f.frame();
    EXPECT_FALSE(in_tree("Line A")) << "its site is closed";
    f.app->explorer.query = "  LINE ";
    f.frame();
    EXPECT_TRUE(in_tree("Line A"));
    EXPECT_FALSE(in_tree("Press"));
    ASSERT_TRUE(f.harness().item("Search registers, nodes and topics in the palette"));

    // A double click on the connection opens its page through its plug-in.
    EXPECT_CALL(*f.mocks[0], default_item(testing::Eq("linea")))
        .WillRepeatedly(testing::Return(halvex_test::view_of("linea")));
    ON_CALL(*f.mocks[0], tab_title(testing::_)).WillByDefault(testing::Return(TabTitle{tessel_ui::icons::cpu, "Line A"}));
    ASSERT_TRUE(in_tree("Line A"));
    halvex_test::Pointer pointer{f};
    pointer.move(f.harness().rect("Line A").centre());
    for (int i = 0; i < 2; ++i) {
        pointer.down();
        pointer.up();
    }
    ASSERT_EQ(f.app->strip().tabs.size(), 1u);
    EXPECT_EQ(f.app->strip().tabs[0].key, halvex_test::view_of("linea"));
}

}  // namespace
