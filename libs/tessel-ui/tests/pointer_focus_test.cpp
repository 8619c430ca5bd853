// What an application's frame asks of the toolkit beside widgets: the pointer and the keyboard
// focus of a text field.
#include "widget_support.hpp"

#include <tessel_ui/focus.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tessel_ui::Rect;
using tessel_ui::Ui;

class PointerFocusTest : public widget_test::RestingHarness {};

TEST_F(PointerFocusTest, PointerPositionPressAndHover) {
    const Rect under({20, 30}, {60, 50});
    const Rect beside({100, 30}, {140, 50});
    std::optional<ImVec2> at;
    bool pressed = false, over = false, over_beside = false;
    const auto look = [&](Ui&) {
        at = tessel_ui::pointer_position();
        pressed = tessel_ui::any_button_pressed_now();
        over = tessel_ui::pointer_over(under);
        over_beside = tessel_ui::pointer_over(beside);
    };
    h().move_mouse({30, 40});
    h().frame(look);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 30);
    EXPECT_EQ(at->y, 40);
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(over);
    EXPECT_FALSE(over_beside);

    h().mouse_down();
    h().frame(look);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(tessel_ui::primary_press_position().x, 30);

    // Held, not pressed again: the next frame reports no press.
    h().move_mouse({110, 40});
    h().frame(look);
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(over_beside);
    EXPECT_EQ(tessel_ui::primary_press_position().x, 30);
    h().mouse_up();
    h().frame(look);
}

TEST_F(PointerFocusTest, TextFieldHoldsTheKeyboardUntilEnterEndsTheEdit) {
    std::string text;
    bool holds = false, ended = false;
    const auto field = [&](Ui& ui) {
        holds = tessel_ui::text_field_holds_keyboard();
        tessel_ui::widgets::text_input(ui, text, "name", false, 200, false, false);
        ended = tessel_ui::last_item_edit_ended();
    };
    h().frame(field);
    EXPECT_FALSE(holds);
    h().click({20, 16}, field);
    h().type_text("ab");
    h().frame(field);
    h().frame(field);
    EXPECT_TRUE(holds);
    EXPECT_FALSE(ended);
    h().press_key(tessel_ui::Key::Enter);
    h().frame(field);
    EXPECT_TRUE(ended);
    h().frame(field);
    h().frame(field);
    EXPECT_FALSE(holds);
    EXPECT_EQ(text, "ab");
}

// A single-line field holding characters the editor cannot keep (an emoji, bytes that are not
// UTF-8) gives them back untouched after a click and typing: it is read-only.
TEST_F(PointerFocusTest, ATextFieldKeepsCharactersTheEditorCannotHold) {
    for (const std::string& kept : {std::string("hot \xF0\x9F\x94\xA5"), std::string("raw \xFF bytes")}) {
        std::string text = kept;
        bool changed = false;
        const auto field = [&](Ui& ui) {
            changed = tessel_ui::widgets::text_input(ui, text, "name", false, 200, false, false).changed || changed;
        };
        h().frame(field);
        h().click({20, 16}, field);
        h().type_text("x");
        h().frame(field);
        h().press_key(tessel_ui::Key::Enter);
        h().frame(field);
        EXPECT_EQ(text, kept);
        EXPECT_FALSE(changed);
    }
}

}  // namespace
