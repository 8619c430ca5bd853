/*
 * Pins the numbers and colours that a theme::Style is built with, for the dark and the light
 * table, and then checks that a running context applies them. The style tests call theme::style
 * directly on a colour table and need no harness, so they cover both the ImGui style inside it and
 * the library's own fields. The install test goes through harness frames instead, because the
 * choice between the two styles is seen from within a frame. A deliberate change to the theme has
 * to be made here as well.
 */
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

namespace {

namespace theme = tessel_ui::theme;
using tessel_ui::FontFamily;
using tessel_ui::FontId;

TEST(ThemeStyle, TextSizesOfBothStyles) {
    for (const theme::Colours* c : {&theme::DARK, &theme::LIGHT}) {
        const theme::Style s = theme::style(*c);
        EXPECT_EQ(s.text.small, FontId::proportional(11));
        EXPECT_EQ(s.text.body, FontId::proportional(13));
        EXPECT_EQ(s.text.button, FontId::proportional(13));
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma within the braces.
        EXPECT_EQ(s.text.heading, (FontId{15, FontFamily::InterSemibold}));
        EXPECT_EQ(s.text.monospace, FontId::monospace(12.5f));
    }
}

TEST(ThemeStyle, SpacingRadiiAndStatesFromTheTable) {
    const theme::Style dark = theme::style(theme::DARK);
    const theme::Style light = theme::style(theme::LIGHT);
    // Sizes, radii and delays must be equal in both styles, so they are checked in one loop; what
    // differs between dark and light follows after it.
    for (const theme::Style* s : {&dark, &light}) {
        const ImGuiStyle& im = s->imgui;
        EXPECT_EQ(im.ItemSpacing.x, 8);
        EXPECT_EQ(im.ItemSpacing.y, 4);
        EXPECT_EQ(im.FramePadding.x, 10);
        EXPECT_EQ(im.FramePadding.y, 4);
        EXPECT_EQ(im.WindowPadding.x, 12);
        EXPECT_EQ(im.WindowRounding, 10);
        EXPECT_EQ(im.PopupRounding, 8);
        EXPECT_EQ(im.FrameRounding, 6);
        EXPECT_EQ(im.WindowBorderSize, 1);
        EXPECT_EQ(im.ScrollbarSize, 8);
        EXPECT_EQ(im.GrabMinSize, 24);
        EXPECT_EQ(s->interact_size.x, 24);
        EXPECT_EQ(s->menu_margin, 4);
        EXPECT_EQ(s->checkbox_size, 14);
        EXPECT_EQ(s->tooltip_delay, 0.4f);
        EXPECT_EQ(s->animation_time, 0.12f);
        EXPECT_FALSE(s->text_cursor_blinks);
        EXPECT_EQ(im.Colors[ImGuiCol_ScrollbarBg].w, 0);
        EXPECT_EQ(im.Colors[ImGuiCol_NavHighlight].w, 0) << "focus rings are the library's own";
    }
    EXPECT_TRUE(dark.dark);
    EXPECT_FALSE(light.dark);
    EXPECT_FLOAT_EQ(dark.coverage_gamma, 1.15f);
    EXPECT_FLOAT_EQ(light.coverage_gamma, 1.2f);
    EXPECT_FLOAT_EQ(dark.scroll.handle_opacity_active, 0.31f);
    EXPECT_FLOAT_EQ(light.scroll.handle_opacity_active, 0.33f);
    EXPECT_FLOAT_EQ(dark.scroll.handle_opacity_hovered, 0.45f);
    EXPECT_FLOAT_EQ(dark.scroll.floating_width, 3);
    EXPECT_FLOAT_EQ(dark.scroll.background_opacity, 0);
    // From here on the expected value is a field of the colour table and not a literal, so a
    // colour may be retuned in the table without touching the test, while pointing a role at
    // another field fails.
    EXPECT_EQ(light.weak_text, theme::LIGHT.text_muted);
    EXPECT_EQ(light.hyperlink, theme::LIGHT.link);
    EXPECT_EQ(dark.error_text, theme::DARK.bad);
    EXPECT_FALSE(dark.override_text);
    EXPECT_EQ(dark.selection_stroke, (tessel_ui::Stroke{1, theme::DARK.text}));
    EXPECT_EQ(dark.window_stroke, (tessel_ui::Stroke{1, theme::DARK.border}));
    EXPECT_EQ(dark.window_shadow, theme::DARK.shadow);
    EXPECT_EQ(dark.panel_fill, theme::DARK.panel);
    EXPECT_EQ(light.window_fill, theme::LIGHT.popup);
    // Widgets at rest use `field`, hovered and pressed `hover`.
    auto packed = [](const ImVec4& v) { return ImGui::ColorConvertFloat4ToU32(v); };
    // ImGui keeps style colours as four floats. Packing them to 32 bits first compares them at the
    // precision they are drawn with, free of rounding in the floats.
    EXPECT_EQ(packed(dark.imgui.Colors[ImGuiCol_FrameBg]), theme::DARK.field.to_imgui());
    EXPECT_EQ(packed(light.imgui.Colors[ImGuiCol_ButtonHovered]), theme::LIGHT.hover.to_imgui());
    EXPECT_EQ(packed(light.imgui.Colors[ImGuiCol_TextSelectedBg]), theme::LIGHT.selection.to_imgui());
    EXPECT_EQ(packed(dark.imgui.Colors[ImGuiCol_ModalWindowDimBg]), theme::DARK.overlay.to_imgui());
}

TEST(ThemeStyle, WidgetStates) {
    for (const theme::Colours* c : {&theme::DARK, &theme::LIGHT}) {
        const theme::WidgetStates w = theme::style(*c).widgets;
        using V = theme::WidgetVisuals;
        using tessel_ui::Stroke;
        EXPECT_EQ(w.noninteractive, (V{c->surface, c->surface, Stroke{1, c->border}, Stroke{1, c->text}, 4, 0}));
        // Of the states listed here, only this one has a transparent second colour; the others
        // repeat their first.
        EXPECT_EQ(w.inactive, (V{c->field, tessel_ui::transparent, Stroke{1, c->field_border}, Stroke{1, c->text}, 6, 0}));
        EXPECT_EQ(w.hovered, (V{c->hover, c->hover, Stroke{1, c->field_border}, Stroke{1, c->text}, 6, 0}));
        EXPECT_EQ(w.active, (V{c->hover, c->hover, Stroke{1, c->accent}, Stroke{1, c->text}, 6, 0}));
        // An open widget looks just like a hovered one, so a change to one state has to be made to
        // the other too.
        EXPECT_EQ(w.open, w.hovered);
    }
}

TEST(ThemeInstall, ColoursFollowThePreferenceNotTheSystem) {
    tessel_ui::testing::Harness h({.dark = false});
    h.frame([](tessel_ui::Ui& ui) {
        // The addresses are compared: colours must return the very table in use and not a copy
        // with equal values.
        EXPECT_EQ(&theme::colours(ui), &theme::LIGHT);
        EXPECT_FALSE(ui.style().dark);
        EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_Text), theme::LIGHT.text.to_imgui());
    });
    // Both styles stay installed: the switch is the preference alone.
    h.ctx().set_dark(true);
    // Nothing is installed again between the two frames; set_dark alone has to switch the
    // library's colours and ImGui's together.
    h.frame([](tessel_ui::Ui& ui) {
        EXPECT_EQ(&theme::colours(ui), &theme::DARK);
        EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_Text), theme::DARK.text.to_imgui());
        // This is the ImGui side of text_cursor_blinks, which is false in both styles.
        EXPECT_FALSE(ImGui::GetIO().ConfigInputTextCursorBlink);
    });
}

}  // namespace
