// Menu rows, text fields, the select and the switch through harness frames.
#include "widget_support.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
namespace theme = tessel_ui::theme;
using widget_test::bounds;
using widget_test::painted;
using widget_test::vertices;
using widget_test::vertices_in;

class Inputs : public widget_test::SharedHarness {
protected:
    void SetUp() override {
        widget_test::set_focus_visible(h().ctx(), std::nullopt);
        h().move_mouse({-100, -100});
        // Nothing left open or being edited by the test before.
        h().frame([](Ui&) {
            if (!GImGui->OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, false);
            ImGui::ClearActiveID();
        });
        h().frame([](Ui&) {});
    }
};

// --- Menu rows ------------------------------------------------------------------------------

TEST_F(Inputs, MenuRowsKeepTheirMinimumInTheSizingPassThenFillTheMenu) {
    float first_pass_short = 0, first_pass_wide = 0;
    bool sizing = false;
    auto menu = [&](Ui& m) {
        m.set_spacing({0, 0});
        widgets::caption(m, "Connection");
        const Response a = widgets::menu_item(m, icons::refresh_cw, "Reconnect", std::nullopt, false, true, 2);
        const Response b = widgets::menu_item(m, std::nullopt, "Show raw", std::nullopt, false, true, 1);
        const Response w = widgets::menu_item(m, icons::copy, "Copy the connection settings as JSON", "Ctrl+C", false,
                                              true, 2);
        if (m.sizing_pass()) {
            sizing = true;
            first_pass_short = a.rect.width();
            first_pass_wide = b.rect.width();
            (void)w;
        }
    };
    auto body = [&](Ui& ui) {
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        popup::menu_below(ui, anchor, 4, chrome::menu_frame(ui.colours()), menu);
    };
    h().click({40, 12}, body);
    h().frame(body);
    ASSERT_TRUE(sizing) << "the popup's first frame is a sizing pass";
    EXPECT_FLOAT_EQ(first_pass_short, 210) << "check_state 2: at least 210";
    EXPECT_FLOAT_EQ(first_pass_wide, 118) << "check column: at least 118";
    Fonts& fonts = h().ctx().fonts();
    const float label = fonts.layout(TextJob::simple("Copy the connection settings as JSON", FontId::proportional(13), {}))->size.x;
    const float hint = fonts.layout(TextJob::simple("Ctrl+C", FontId::proportional(11), {}))->size.x;
    const float widest = label + 30 + hint + 16 + 8;
    EXPECT_FLOAT_EQ(h().rect("Copy the connection settings as JSON").width(), widest);
    EXPECT_FLOAT_EQ(h().rect("Reconnect").width(), widest) << "rows fill the menu";
    EXPECT_FLOAT_EQ(h().rect("Show raw").width(), widest);
    EXPECT_FLOAT_EQ(h().rect("Reconnect").height(), 28);
    EXPECT_FLOAT_EQ(h().rect("Connection").height(), 25.95f);
}

TEST_F(Inputs, PointerMovesFocusToAMenuRowAndAKeyboardFocusedRowStaysLit) {
    auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        widgets::menu_item(ui, icons::refresh_cw, "Reconnect", std::nullopt, false, true, 2);
        widgets::menu_item(ui, icons::trash_2, "Delete", std::nullopt, true, true, 2);
        widgets::menu_item(ui, icons::lock, "Locked", std::nullopt, false, false, 2);
    };
    h().frame(body);
    const Rect reconnect = h().rect("Reconnect");
    h().move_mouse(reconnect.centre());
    h().frame(body);
    h().frame(body);
    EXPECT_TRUE(h().item("Reconnect")->has_focus) << "moving the pointer onto the row gave it the focus";
    EXPECT_TRUE(painted(h(), c().accent)) << "the hovered row is lit";
    // The pointer leaves for empty space: the row keeps the focus, but focus the pointer gave is
    // not shown.
    h().move_mouse({900, 700});
    h().frame(body);
    EXPECT_TRUE(h().item("Reconnect")->has_focus);
    EXPECT_FALSE(painted(h(), c().accent));
    // Arrow keys show the focus (the shell sets the flag), so the focused row stays lit with the
    // pointer elsewhere.
    widget_test::set_focus_visible(h().ctx(), true);
    h().frame(body);
    EXPECT_TRUE(painted(h(), c().accent));
    // Arrow Down moves the focus on; the non-clickable row is skipped.
    h().press_key(Key::Down);
    h().frame(body);
    h().frame(body);
    EXPECT_TRUE(h().item("Delete")->has_focus);
    EXPECT_TRUE(painted(h(), c().bad)) << "a danger row highlights in bad";
    EXPECT_FALSE(painted(h(), c().accent));
    h().press_key(Key::Down);
    h().frame(body);
    h().frame(body);
    EXPECT_FALSE(h().item("Locked")->has_focus);
    // The non-clickable row never highlights and is drawn at half opacity.
    h().move_mouse(h().rect("Locked").centre());
    h().frame(body);
    EXPECT_FALSE(h().item("Locked")->clicked);
    EXPECT_TRUE(painted(h(), c().text, 0.5f));
    EXPECT_TRUE(painted(h(), c().text_secondary, 0.5f));
}

TEST_F(Inputs, AMenuOpenedWithThePointerLightsNoRowUntilTheKeyboardMoves) {
    auto menu = [&](Ui& m) {
        m.set_spacing({0, 0});
        widgets::menu_item(m, icons::refresh_cw, "Reconnect", std::nullopt, false, true, 2);
        widgets::menu_item(m, icons::copy, "Copy address", std::nullopt, false, true, 2);
    };
    auto body = [&](Ui& ui) {
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        popup::menu_below(ui, anchor, 4, chrome::menu_frame(ui.colours()), menu);
    };
    // The press that opens the menu hides focus, as the shell records pointer use.
    widget_test::set_focus_visible(h().ctx(), false);
    h().click({40, 12}, body);
    for (int i = 0; i < 3; ++i) h().frame(body);
    ASSERT_TRUE(h().item("Reconnect"));
    EXPECT_TRUE(h().item("Reconnect")->has_focus) << "the menu puts the focus on its first row";
    EXPECT_FALSE(painted(h(), c().accent)) << "no row is lit while the pointer rests on the button";

    widget_test::set_focus_visible(h().ctx(), true);
    h().press_key(Key::Down);
    h().frame(body);
    h().frame(body);
    ASSERT_TRUE(h().item("Copy address")->has_focus);
    EXPECT_FALSE(widget_test::vertices_in(h(), c().accent, h().rect("Copy address")).empty());
    EXPECT_TRUE(widget_test::vertices_in(h(), c().accent, h().rect("Reconnect").expand(-1)).empty());
}

// --- Text fields ----------------------------------------------------------------------------

TEST_F(Inputs, TypingIntoATextFieldChangesTheText) {
    std::string text;
    int changes = 0;
    bool focused = false;
    auto body = [&](Ui& ui) {
        const Response r = widgets::text_input(ui, text, "Host name", false, widgets::all_width, false, false);
        changes += r.changed;
        focused = r.has_focus;
    };
    h().frame(body);
    EXPECT_FLOAT_EQ(h().rect("Host name").height(), 32);
    EXPECT_FLOAT_EQ(h().rect("Host name").width(), 1280) << "infinite width: all the room";
    EXPECT_TRUE(painted(h(), c().text_muted)) << "the hint";
    h().click({100, 16}, body);
    EXPECT_TRUE(focused);
    h().type_text("plc-7");
    h().frame(body);
    h().frame(body);
    EXPECT_EQ(text, "plc-7");
    EXPECT_EQ(changes, 1);

}

TEST_F(Inputs, ImGuiItemsGetTheExactFontSizeAndTheWindowKeepsItsOwn) {
    float before = 0, inside = 0, after = 0;
    h().frame([&](Ui& ui) {
        before = ImGui::GetFontSize();
        {
            // A size the atlas does not hold yet is drawn from its nearest size: often the very
            // ImFont the window uses, scaled for the while.
            widgets::detail::FontScope scope(ui.fonts(), FontId::proportional(13.37f));
            inside = ImGui::GetFontSize();
        }
        after = ImGui::GetFontSize();
    });
    // ImGui's font size is the font's row size, as the painter draws text of that id.
    EXPECT_NEAR(inside, h().ctx().fonts().scaled(FontId::proportional(13.37f)).draw_size(), 0.001);
    EXPECT_NE(inside, before);
    EXPECT_FLOAT_EQ(after, before);
}

TEST_F(Inputs, FocusedFieldsGlowInAccentAndInvalidOnesInBad) {
    struct Case {
        bool invalid;
        Colour border;
        float halo;
    };
    for (const Case& k : {Case{false, c().accent, 0.3f}, Case{true, c().bad, 0.25f}}) {
        SCOPED_TRACE(k.invalid);
        std::string text = "40001";
        auto body = [&](Ui& ui) { widgets::text_input(ui, text, "Address", true, 200, false, k.invalid); };
        h().move_mouse({-100, -100});
        h().frame(body);
        EXPECT_FALSE(painted(h(), k.border.multiply(k.halo))) << "no halo at rest";
        if (k.invalid) {
            EXPECT_TRUE(painted(h(), c().bad)) << "an invalid field has a bad border at rest";
        } else {
            EXPECT_TRUE(painted(h(), c().field_border));
        }
        h().click({100, 16}, body);
        const auto halo = bounds(vertices(h(), k.border.multiply(k.halo)));
        ASSERT_TRUE(halo);
        EXPECT_NEAR(halo->min.x, -2, 0.6) << "the rect grown by 2";
        EXPECT_NEAR(halo->max.y, 34, 0.6);
        EXPECT_TRUE(painted(h(), k.border));
        h().frame([](Ui&) { ImGui::ClearActiveID(); });
    }
}

TEST_F(Inputs, EscapeEmptiesAFocusedSearchBoxOnly) {
    std::string search = "pump";
    std::string other = "boiler";
    auto body = [&](Ui& ui) {
        widgets::search_box(ui, search, "Filter");
        widgets::text_input(ui, other, "Name", false, widgets::all_width, false, false);
    };
    h().frame(body);
    const Rect box = h().rect("Filter");
    EXPECT_FLOAT_EQ(box.min.x, 8);
    EXPECT_FLOAT_EQ(box.max.x, 1272);
    EXPECT_FLOAT_EQ(box.height(), 28);
    EXPECT_FLOAT_EQ(h().rect("Name").min.y, box.max.y + 4 + 8) << "the root's spacing, then 8 points";
    // Escape while the other field is being edited leaves the search alone.
    h().click(h().rect("Name").centre(), body);
    h().press_key(Key::Escape);
    h().frame(body);
    h().frame(body);
    EXPECT_EQ(search, "pump");
    h().click(box.centre(), body);
    h().press_key(Key::Escape);
    h().frame(body);
    h().frame(body);
    EXPECT_EQ(search, "");
    EXPECT_EQ(other, "boiler");
}

TEST_F(Inputs, ALabelledFieldRightAlignsItsTextWhileNotEdited) {
    std::string text = "502";
    auto body = [&](Ui& ui) { widgets::labelled_input(ui, "Port", text, 240, true); };
    h().frame(body);
    const Rect field = h().rect("Port");
    EXPECT_FLOAT_EQ(field.height(), 30);
    const auto value = bounds(vertices_in(h(), c().text, field));
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->max.x, field.max.x - 8, 1.5);
    const auto label = bounds(vertices_in(h(), c().text_muted, field));
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->min.x, field.min.x + 10, 1.5);
}

struct ConfirmCase {
    const char* name;
    const char* typed;
    bool matches;
};

class Confirm : public Inputs, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirm, TypedTextMustMatchAfterTrimming) {
    std::string typed = GetParam().typed;
    bool matches = !GetParam().matches;
    h().frame([&](Ui& ui) {
        matches = widgets::confirm_field(ui, Colour::rgb(0x4fa25a), "MB", "Boiler house", "is a live plant", "PLC-7",
                                         typed)
                      .first;
    });
    EXPECT_EQ(matches, GetParam().matches);
    EXPECT_TRUE(painted(h(), c().bad.multiply(0.08f))) << "the tinted box";
}

INSTANTIATE_TEST_SUITE_P(Typed, Confirm,
                         ::testing::Values(ConfirmCase{"exact", "PLC-7", true}, ConfirmCase{"spaces_around", "  PLC-7 \t", true},
                                           ConfirmCase{"other_case", "plc-7", false}, ConfirmCase{"empty", "", false},
                                           ConfirmCase{"inner_space", "PLC -7", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Select ---------------------------------------------------------------------------------

const std::array<std::string_view, 5> notations{"Decimal", "Hex", "Binary", "Float32", "ASCII"};

// Frames until the popup has measured itself and shows.
void settle(Harness& h, const std::function<void(Ui&)>& body) {
    for (int i = 0; i < 3; ++i) h.frame(body);
}

TEST_F(Inputs, SelectPopupPutsTheSelectedRowOverTheFieldAndFocusesIt) {
    std::size_t selected = 2;
    bool picked = false;
    auto body = [&](Ui& ui) {
        ui.add_space(300);
        ui.horizontal([&](Ui& row) {
            row.add_space(100);
            picked |= widgets::select(row, "Notation", notations, selected, 260);
        });
    };
    h().frame(body);
    const Rect field = h().rect("Notation");
    EXPECT_FLOAT_EQ(field.height(), 30);
    EXPECT_FLOAT_EQ(field.min.x, 100);
    h().click(field.centre(), body);
    settle(h(), body);
    const Rect chosen = h().rect("Binary");
    EXPECT_FLOAT_EQ(chosen.centre().y, field.centre().y) << "the third row covers the field";
    EXPECT_FLOAT_EQ(chosen.height(), 28);
    EXPECT_FLOAT_EQ(h().rect("Decimal").min.y, chosen.min.y - 56);
    EXPECT_FLOAT_EQ(chosen.min.x, field.min.x - 1 + 5) << "left edge one point out, then border and margin";
    EXPECT_GE(chosen.width(), 260 - 9);
    EXPECT_TRUE(h().item("Binary")->has_focus) << "keyboard focus on the chosen row";
    // Choosing the selected one again closes the popup and reports no change.
    h().click(chosen.centre(), body);
    settle(h(), body);
    EXPECT_FALSE(picked);
    EXPECT_FALSE(h().item("Binary"));
    // Another one is picked.
    h().click(field.centre(), body);
    settle(h(), body);
    h().click(h().rect("ASCII").centre(), body);
    EXPECT_TRUE(picked);
    EXPECT_EQ(selected, 4u);
}

TEST_F(Inputs, SelectWorksFromTheKeyboard) {
    std::size_t selected = 0;
    bool picked = false;
    bool focus = false;
    auto body = [&](Ui& ui) {
        ui.add_space(300);
        picked |= widgets::select(ui, "Notation", notations, selected, 260);
        if (focus) ui.request_focus(*h().item("Notation"));
        focus = false;
    };
    h().frame(body);
    focus = true;
    h().frame(body);
    h().frame(body);
    h().press_key(Key::Space);
    settle(h(), body);
    ASSERT_TRUE(h().item("Decimal")) << "activation opened the popup";
    EXPECT_TRUE(h().item("Decimal")->has_focus);
    h().press_key(Key::Down);
    settle(h(), body);
    EXPECT_TRUE(h().item("Hex")->has_focus);
    h().press_key(Key::Enter);
    settle(h(), body);
    EXPECT_TRUE(picked);
    EXPECT_EQ(selected, 1u);
    EXPECT_FALSE(h().item("Hex")) << "closed";
}

TEST_F(Inputs, ASelectWithALateIndexStaysOnTheScreenAndScrolls) {
    // 40 rows of 28 points do not fit in 800: the popup takes the screen's height and scrolls so
    // that the chosen row still lies over the field.
    std::vector<std::string> samples;
    for (int i = 0; i < 40; ++i) samples.push_back("sample " + std::to_string(i));
    std::size_t selected = 35;
    auto body = [&](Ui& ui) {
        ui.add_space(700);
        widgets::select(ui, "Sample", samples, selected, 300);
    };
    h().frame(body);
    const Rect field = h().rect("Sample");
    h().click(field.centre(), body);
    settle(h(), body);
    const Rect chosen = h().rect("sample 35");
    EXPECT_NEAR(chosen.centre().y, field.centre().y, 0.5);
    ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_TRUE(popup);
    EXPECT_GE(popup->Pos.y, 0);
    EXPECT_LE(popup->Pos.y + popup->Size.y, 800);
    EXPECT_GT(popup->Scroll.y, 0) << "scrolled";
    // The first rows are reachable: scrolled to the top they lie on the screen.
    ImGui::SetScrollY(popup, 0);
    settle(h(), body);
    EXPECT_GE(h().rect("sample 0").min.y, 0);
}

TEST_F(Inputs, ALateIndexNearTheTopScrollsAsFarAsTheListGoes) {
    std::vector<std::string> samples;
    for (int i = 0; i < 40; ++i) samples.push_back("sample " + std::to_string(i));
    std::size_t selected = 35;
    auto body = [&](Ui& ui) {
        ui.add_space(100);
        widgets::select(ui, "Sample", samples, selected, 300);
    };
    h().frame(body);
    h().click(h().rect("Sample").centre(), body);
    settle(h(), body);
    // Scrolled to its end (1130 - 800 points): the chosen row is on the screen, below the field.
    ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
    EXPECT_FLOAT_EQ(popup->Scroll.y, 330);
    const Rect chosen = h().rect("sample 35");
    EXPECT_FLOAT_EQ(chosen.min.y, 5 + 35 * 28 - 330);
    EXPECT_TRUE(h().item("sample 35")->has_focus);
}

TEST_F(Inputs, ASelectPopupThatFitsIsMovedIntoTheScreen) {
    std::vector<std::string> options;
    for (int i = 0; i < 10; ++i) options.push_back("option " + std::to_string(i));
    std::size_t selected = 8;
    auto body = [&](Ui& ui) {
        ui.add_space(40);
        widgets::select(ui, "Option", options, selected, 300);
    };
    h().frame(body);
    h().click(h().rect("Option").centre(), body);
    settle(h(), body);
    EXPECT_FLOAT_EQ(h().rect("option 0").min.y, 5) << "the popup's top at the screen's, rows below its border and margin";
    EXPECT_FLOAT_EQ(h().rect("option 9").max.y, 5 + 280);
}

TEST_F(Inputs, ASelectListStaysInsideAWindowNarrowerThanItsOptionsAndLightsTheChosenRow) {
    // 47 options far wider than a 360-point window, taller than the room below the field.
    constexpr float width = 360, height = 420;
    Harness narrow({.display = {width, height}});
    std::vector<std::string> options;
    for (int i = 0; i < 47; ++i)
        options.push_back("PUBLISH · v5 · QoS 1 retained, User Property, Content Type and more " + std::to_string(i));
    std::size_t selected = 40;
    auto body = [&](Ui& ui) {
        ui.add_space(300);
        ui.horizontal([&](Ui& row) {
            row.add_space(140);
            widgets::select(row, "Sample", options, selected, 200);
        });
    };
    narrow.frame(body);
    const Rect field = narrow.rect("Sample");
    narrow.click(field.centre(), body);
    settle(narrow, body);
    narrow.move_mouse({-40, -40});  // off the popup
    settle(narrow, body);
    ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
    ASSERT_TRUE(popup);
    EXPECT_GE(popup->Pos.x, 0);
    EXPECT_LE(popup->Pos.x + popup->Size.x, width) << "the popup ends inside the window";
    EXPECT_GE(popup->Pos.y, 0);
    EXPECT_LE(popup->Pos.y + popup->Size.y, height);
    EXPECT_GT(popup->Scroll.y, 0) << "the list scrolls in the room the window leaves";
    const Rect chosen = narrow.rect(options[40]);
    EXPECT_NEAR(chosen.centre().y, field.centre().y, 0.5) << "the chosen row still lies over the field";
    EXPECT_LE(chosen.max.x, popup->Pos.x + popup->Size.x) << "the row, check column included, is in view";
    // Lit in the accent from end to end (the open field's accent border below is narrower), its
    // check mark in the accent's text colour within the window.
    const theme::Colours& dark = theme::DARK;
    const auto lit = [&](const Rect& row) {
        const auto fill = bounds(vertices_in(narrow, dark.accent, row));
        return fill && fill->width() >= row.width() - 4;  // the fill's edge pixels blend in
    };
    EXPECT_TRUE(lit(chosen)) << "the chosen row is lit";
    const auto mark = bounds(vertices_in(narrow, dark.on_accent, Rect({chosen.max.x - 30, chosen.min.y}, chosen.max)));
    ASSERT_TRUE(mark) << "the check mark is drawn";
    EXPECT_LE(mark->max.x, width);
    // The label is cut before the check column.
    const auto label = bounds(vertices_in(narrow, dark.on_accent, Rect(chosen.min, {chosen.max.x - 30, chosen.max.y})));
    ASSERT_TRUE(label);
    EXPECT_LT(label->max.x, chosen.max.x - 24);
    // The pointer on another row lights that one alone.
    const Rect other = narrow.rect(options[39]);
    narrow.move_mouse(other.centre());
    settle(narrow, body);
    EXPECT_TRUE(lit(narrow.rect(options[39])));
    EXPECT_FALSE(lit(narrow.rect(options[40])));
}

TEST_F(Inputs, ASelectBeyondItsOptionsShowsNoValue) {
    std::size_t selected = 9;
    h().frame([&](Ui& ui) { widgets::select(ui, "Notation", notations, selected, 260); });
    const Rect field = h().rect("Notation");
    const auto value = vertices_in(h(), c().text, field);
    EXPECT_TRUE(value.empty());
}

// --- Switch ---------------------------------------------------------------------------------

// The knob's centre: the white disc.
float knob_x(const Harness& h) {
    const auto knob = bounds(vertices(h, Colour::rgb(0xffffff)));
    return knob ? knob->centre().x : -1;
}

TEST_F(Inputs, ASwitchTogglesAndItsKnobSlidesTheSameWayFromPointerOrKeyboard) {
    for (bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard);
        bool on = false;
        int changes = 0;
        bool focus = keyboard;
        const std::string label = keyboard ? "Auto reconnect" : "Keep alive";
        auto body = [&](Ui& ui) {
            ui.add_space(200);
            const Response r = widgets::switch_::show(ui, on, label, "Retries every 5 s after a drop.");
            changes += r.changed;
            if (focus) ui.request_focus(r);
            focus = false;
        };
        h().frame(body);
        h().frame(body);
        EXPECT_NEAR(knob_x(h()), 11, 0.5) << "off: 4 points from the track's left end";
        if (keyboard) {
            h().press_key(Key::Space);
            h().frame(body);
        } else {
            h().click({15, 210}, body);
        }
        EXPECT_TRUE(on);
        EXPECT_EQ(changes, 1);
        // Partway after 0.05 s, eased out: well past a third of the way.
        h().advance(0.05);
        h().frame(body);
        const float mid = knob_x(h());
        EXPECT_GT(mid, 11 + 10 * (1 - std::exp2(-10.0f * 0.2f)));
        EXPECT_LT(mid, 21);
        h().advance(0.2);
        h().frame(body);
        EXPECT_NEAR(knob_x(h()), 21, 0.5) << "on: 2 points from the right end";
        EXPECT_TRUE(painted(h(), c().accent)) << "the track in accent";
        // Label and description stack: the row is their height, at least 19.
        EXPECT_FLOAT_EQ(h().rect(label).height(), 18.85f + 17.4f);
        h().move_mouse({-100, -100});
    }
}

TEST_F(Inputs, AFocusedSwitchRingsOnlyWhileFocusIsVisible) {
    bool on = false;
    bool focus = true;
    auto body = [&](Ui& ui) {
        const Response r = widgets::switch_::show(ui, on, "Dark theme", "");
        if (focus) ui.request_focus(r);
        focus = false;
    };
    h().frame(body);
    h().frame(body);
    EXPECT_FALSE(painted(h(), c().accent));
    widget_test::set_focus_visible(h().ctx(), true);
    h().frame(body);
    const auto ring = bounds(vertices(h(), c().accent));
    ASSERT_TRUE(ring);
    EXPECT_NEAR(ring->min.x, -4, 0.01) << "3 points outside, and the transparent texel of a textured line";
    EXPECT_NEAR(ring->max.x, 34, 0.01);
    EXPECT_FLOAT_EQ(h().rect("Dark theme").height(), 19) << "one line, at least 19";
}

}  // namespace
