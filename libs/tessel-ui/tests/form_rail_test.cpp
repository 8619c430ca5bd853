// The section rail of the connection dialogs through harness frames: where the navigation keys
// move (wrapping at both ends), that the keyboard focus follows the move, clicks, the problem dot
// and the current row's fill staying inside their rows, and the bare look without the column.
#include "widget_support.hpp"

#include <tessel_ui/form/section_rail.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using namespace tessel_ui;

struct KeyCase {
    const char* name;
    std::size_t from, count;
    Key key;
    std::optional<std::size_t> to;
};

const KeyCase key_cases[] = {
    {"down", 1, 3, Key::Down, 2},
    {"down_wraps_to_the_first", 2, 3, Key::Down, 0},
    {"up", 2, 3, Key::Up, 1},
    {"up_wraps_to_the_last", 0, 3, Key::Up, 2},
    {"home", 2, 3, Key::Home, 0},
    {"end", 0, 3, Key::End, 2},
    {"a_single_row_stays", 0, 1, Key::Down, 0},
    {"another_key_moves_nothing", 1, 3, Key::Enter, std::nullopt},
    {"an_empty_rail_has_nowhere_to_go", 0, 0, Key::End, std::nullopt},
};

class RailKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RailKeys, MoveWithinTheRows) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(form::rail_key_target(c.from, c.count, c.key), c.to);
}

INSTANTIATE_TEST_SUITE_P(Keys, RailKeys, ::testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class SectionRail : public widget_test::RestingHarness {
protected:
    const Rect area = Rect::from_min_size({20, 30}, {196, 400});
    std::array<form::RailRow, 3> rows{{
        {"General", icons::settings, "", false},
        {"Endpoint", icons::globe, "TCP", true},
        {"Advanced", icons::sliders_horizontal, "", false},
    }};
    std::size_t current = 0;
    form::SectionRailLook look;
    std::optional<std::size_t> last_chosen;

    // One frame of a dialog that keeps the chosen row as its current one.
    void draw(Ui& ui) {
        ui.child(Rect::from_min_size({0, 0}, {600, 600}), [&](Ui& r) {
            if (const auto chosen = form::section_rail(r, area, rows, current, "rail-test-focus", look)) {
                current = *chosen;
                last_chosen = chosen;
            }
        });
    }
    std::function<void(Ui&)> body() {
        return [this](Ui& ui) { draw(ui); };
    }
    std::size_t press(Key key) {
        h().press_key(key);
        h().frame(body());
        h().frame(body());  // the key is released; the focus has moved to the chosen row
        return current;
    }
};

TEST_F(SectionRail, ClicksChooseAndTheFocusFollowsTheKeys) {
    h().frame(body());
    h().click(h().rect("nc-nav1").centre(), body());
    ASSERT_EQ(current, 1u);
    h().move_mouse({-100, -100});
    // Each step starts from the row the previous one chose: the focus moved with it.
    EXPECT_EQ(press(Key::Down), 2u);
    EXPECT_EQ(press(Key::Down), 0u);
    EXPECT_EQ(press(Key::Up), 2u);
    EXPECT_EQ(press(Key::Home), 0u);
    EXPECT_EQ(press(Key::End), 2u);
    last_chosen.reset();
    EXPECT_EQ(press(Key::Enter), 2u);
    EXPECT_EQ(last_chosen, 2u) << "Enter activates the focused row and moves nowhere";
}

TEST_F(SectionRail, TheDotAndTheFillStayInTheirRows) {
    current = 2;
    h().frame(body());
    const Colour bad = h().ctx().colours().bad;
    const Colour selection = h().ctx().colours().selection;
    EXPECT_TRUE(tessel_ui::testing::painted_in(h(), bad, h().rect("nc-nav1")));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h(), bad, h().rect("nc-nav0")));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h(), bad, h().rect("nc-nav2")));
    EXPECT_TRUE(tessel_ui::testing::painted_in(h(), selection, h().rect("nc-nav2")));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h(), selection, h().rect("nc-nav0")));
    EXPECT_FALSE(h().item("nc-nav3"));
}

TEST_F(SectionRail, WithoutTheColumnTheRowsFillTheAreaInTheLooksFill) {
    look = {.current_fill = &theme::Colours::selection_soft, .column = false};
    current = 1;
    h().frame(body());
    const Rect first = h().rect("nc-nav0");
    EXPECT_EQ(first.min.x, area.min.x);
    EXPECT_EQ(first.min.y, area.min.y);
    EXPECT_EQ(first.width(), area.width()) << "no inset without the column";
    EXPECT_EQ(h().rect("nc-nav1").min.y, first.max.y + 2);
    const theme::Colours& c = h().ctx().colours();
    EXPECT_TRUE(tessel_ui::testing::painted_in(h(), c.selection_soft, h().rect("nc-nav1")));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h(), c.selection, h().rect("nc-nav1")));
}

}  // namespace
