// Buttons, icon buttons, check boxes, letter tiles and focus rings through harness frames.
#include "widget_support.hpp"

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <functional>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using widgets::ButtonKind;
using widgets::ButtonSpec;
namespace theme = tessel_ui::theme;
using widget_test::bounds;
using widget_test::painted;
using widget_test::vertices;
using widget_test::vertices_in;

// Expected widths come from the same font cache the widgets lay out with, so a change of font
// moves both sides of a comparison together. Text size and weight belong to `font` and must match
// what the widget uses: 13 for a normal label, 12 for a small one.
float text_width(Fonts& fonts, std::string_view text, FontId font) {
    return fonts.layout(TextJob::simple(text, font, {}))->size.x;
}

// Adds nothing to its base, but gives the plain tests their suite name and the two parameterised
// suites below a common fixture.
class Widgets : public widget_test::RestingHarness {};

// --- Button layout --------------------------------------------------------------------------

struct SizeCase {
    const char* name;
    ButtonSpec spec;
    // A function rather than a number, because the table is built before any harness exists and
    // the label widths need that harness's fonts.
    std::function<float(Fonts&)> width;
    float height;
};

// Each width is the sum of the parts, starting from the padding on both sides. "icon_and_label"
// gives 2 * 10 + 14 for the icon + 6 for the gap + the label; an empty label leaves only 2 * 10 =
// 20. Icon-only buttons skip the sum: their width equals their height. The designated initialisers
// must follow the member order of `ButtonSpec`.
const SizeCase size_cases[] = {
    {"icon_alone_is_square", {.icon = icons::plus}, [](Fonts&) { return 28.0f; }, 28},
    {"small_icon_alone_is_square", {.icon = icons::plus, .small = true}, [](Fonts&) { return 24.0f; }, 24},
    {"icon_and_label",
     {.icon = icons::plus, .label = "Connect", .icon_size = 14},
     [](Fonts& f) { return 2 * 10 + 14 + 6 + text_width(f, "Connect", FontId::proportional(13)); }, 28},
    {"small_label_in_12",
     {.label = "Connect", .small = true},
     [](Fonts& f) { return 2 * 8 + text_width(f, "Connect", FontId::proportional(12)); }, 24},
    {"primary_label_in_inter_medium",
     {.label = "Connect", .kind = ButtonKind::Primary},
     [](Fonts& f) { return 2 * 10 + text_width(f, "Connect", theme::medium(13)); }, 28},
    {"shortcut_adds_its_width_12_and_a_gap",
     {.shortcut = "Ctrl+S", .label = "Save"},
     [](Fonts& f) {
         // The label is measured in the proportional font at 13, the shortcut in the medium one at
         // 10.5. The 12 widens the shortcut's cap beyond its text, and the 6 is the gap between
         // label and cap.
         return 2 * 10 + text_width(f, "Save", FontId::proportional(13)) + text_width(f, "Ctrl+S", theme::medium(10.5f)) +
                12 + 6;
     },
     28},
    {"icon_only_with_a_label_is_square",
     {.icon = icons::trash_2, .label = "Delete", .icon_only = true}, [](Fonts&) { return 28.0f; }, 28},
    {"nothing_but_padding", {.label = ""}, [](Fonts&) { return 20.0f; }, 28},
};

// `Widgets` already brings in `::testing::Test`, so the parameter comes through
// `WithParamInterface`; `TestWithParam` would add a second `Test` base.
class ButtonSize : public Widgets, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ButtonSize, FollowsTheParts) {
    const SizeCase& k = GetParam();
    widgets::ButtonLayout layout;
    float width = 0;
    // The three calls need a live `Ui`, so they share one frame and hand their results out by
    // reference; the comparisons follow once the frame is over.
    h().frame([&](Ui& ui) {
        layout = widgets::button_layout(ui, k.spec);
        width = widgets::button_width(ui, k.spec);
        widgets::button(ui, k.spec);
    });
    EXPECT_FLOAT_EQ(layout.width, k.width(fonts()));
    // Callers may reserve room with `button_width` alone, so it has to agree with the full layout
    // for every combination of parts.
    EXPECT_FLOAT_EQ(width, layout.width);
    EXPECT_FLOAT_EQ(layout.height, k.height);
    EXPECT_FLOAT_EQ(layout.padding, k.spec.small ? 8 : 10);
    if (k.spec.icon_only) {
        EXPECT_FALSE(layout.label) << "the label is not drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ButtonSize, ::testing::ValuesIn(size_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Widgets, ASquareButtonCentresItsIcon) {
    h().frame([&](Ui& ui) {
        // Moves the button away from the window's origin, so that a glyph centred on anything but
        // the button's own rectangle would miss.
        ui.add_space(100);
        widgets::button(ui, {.icon = icons::plus, .icon_size = 14});
    });
    // A button without a label is found under its icon string; with a label, the label is the key,
    // even when it is not drawn.
    const Rect rect = h().rect(icons::plus);
    const auto glyph = bounds(vertices_in(h(), c().text, rect));
    // ASSERT, not EXPECT: the optional is dereferenced next, and it is empty when no vertex had
    // the colour.
    ASSERT_TRUE(glyph);
    EXPECT_NEAR(glyph->centre().x, rect.centre().x, 1.0);
    EXPECT_NEAR(glyph->centre().y, rect.centre().y, 1.0);
}

TEST_F(Widgets, AButtonClicksOnceAndShowsTheHandUnderThePointer) {
    int clicks = 0;
    ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
    auto body = [&](Ui& ui) {
        clicks += widgets::button(ui, {.label = "Connect"}).clicked;
        // Read within the frame, right after the button has had its chance to set it; ImGui goes
        // back to the arrow at every new frame.
        cursor = ImGui::GetMouseCursor();
    };
    h().move_mouse({20, 14});
    h().frame(body);
    EXPECT_EQ(cursor, ImGuiMouseCursor_Hand);
    EXPECT_TRUE(painted(h(), c().hover)) << "the hovered fill";
    h().click({20, 14}, body);
    // `clicks` adds up over every frame run with `body`, the hover frame included, so 1 also
    // proves that the click is reported in a single frame.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, ADisabledButtonIgnoresThePointerAndIsDrawnAt45Percent) {
    int clicks = 0;
    ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
    auto body = [&](Ui& ui) {
        clicks += widgets::button(ui, {.label = "Connect", .enabled = false}).clicked;
        cursor = ImGui::GetMouseCursor();
    };
    h().click({20, 14}, body);
    // One more frame after the click, so that the cursor and the draw data below belong to a frame
    // that follows the whole press and release.
    h().frame(body);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(cursor, ImGuiMouseCursor_Arrow);
    EXPECT_FALSE(painted(h(), c().hover, 0.45f)) << "no hovered look";
    EXPECT_TRUE(painted(h(), c().field_border, 0.45f)) << "the border at 45 %";
    EXPECT_TRUE(painted(h(), c().text, 0.45f)) << "the label at 45 %";
    // The label must be missing at full opacity too; the check above would still pass if it were
    // painted twice, once faded and once not.
    EXPECT_FALSE(painted(h(), c().text));
}

TEST_F(Widgets, AnActiveButtonLooksHoveredWithThePointerElsewhere) {
    h().frame([](Ui& ui) { widgets::button(ui, {.label = "Live", .active = true}); });
    EXPECT_TRUE(painted(h(), c().hover));
    // The same button without `active` is the control: it shows that the hover colour above came
    // from the flag and not from the pointer or another part of the window.
    h().frame([](Ui& ui) { widgets::button(ui, {.label = "Live"}); });
    EXPECT_FALSE(painted(h(), c().hover));
}

TEST_F(Widgets, KindsChangeTheirColoursUnderThePointer) {
    struct Look {
        ButtonKind kind;
        Colour rest_fill, hover_fill, rest_text, hover_text;
    };
    const Colour white = Colour::rgb(0xffffff);
    const Colour danger_hover = chrome::mix(c().bad, c().panel, 0.9f);
    const Look looks[] = {
        {ButtonKind::Primary, c().accent, c().accent_hover, white, white},
        {ButtonKind::Quiet, transparent, c().hover, c().text_secondary, c().text},
        {ButtonKind::Danger, c().bad, danger_hover, white, white},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(int(l.kind));
        auto body = [&](Ui& ui) { widgets::button(ui, {.label = "Apply", .kind = l.kind}); };
        // The previous round left the pointer at (10, 10), on the button; without this the next
        // kind would never be seen at rest.
        h().move_mouse({-100, -100});
        h().frame(body);
        // A quiet button has no fill at rest, so there is no colour to look for.
        if (!l.rest_fill.transparent()) {
            EXPECT_TRUE(painted(h(), l.rest_fill));
        }
        EXPECT_TRUE(painted(h(), l.rest_text));
        EXPECT_FALSE(painted(h(), l.hover_fill));
        h().move_mouse({10, 10});
        h().frame(body);
        EXPECT_TRUE(painted(h(), l.hover_fill));
        EXPECT_TRUE(painted(h(), l.hover_text));
        // Only the quiet kind changes its text colour. Primary and danger keep white, which the
        // check above has just required to be present.
        if (l.rest_text != l.hover_text) {
            EXPECT_FALSE(painted(h(), l.rest_text));
        }
    }
    // Under the pointer the danger fill darkens in the dark theme and lightens in the light one.
    auto sum = [](Colour x) { return int(x.r) + x.g + x.b; };
    EXPECT_LT(sum(danger_hover), sum(c().bad));
    EXPECT_GT(sum(chrome::mix(theme::LIGHT.bad, theme::LIGHT.panel, 0.9f)), sum(theme::LIGHT.bad));
}

TEST_F(Widgets, AShortcutKeyCapIs18HighWhateverTheButton) {
    h().frame([](Ui& ui) { widgets::button(ui, {.shortcut = "Ctrl+S", .label = "Save", .small = true}); });
    // The cap is filled with `panel` on default and quiet buttons (the root window is `panel` too,
    // so the cap's outline is found by its `border` colour).
    const auto cap = bounds(vertices_in(h(), c().border, h().rect("Save").expand(1)));
    ASSERT_TRUE(cap);
    // The outline's vertices reach one point outside the cap: the transparent texel along the edges
    // of ImGui's textured lines.
    EXPECT_NEAR(cap->height(), 18 + 2, 1.01);
    const float label = text_width(fonts(), "Save", FontId::proportional(12));
    // From the left: 8 of padding in a small button, the label, then 4 to the outermost vertices
    // of the outline, which lie a point outside the cap itself.
    EXPECT_NEAR(cap->min.x, 8 + label + 4, 1.01);
}

TEST_F(Widgets, IconOnlyShowsTheLabelAsTooltip) {
    h().move_mouse({14, 14});
    // The pointer rests on the button for forty frames before the check, so a tooltip that waits
    // before it appears has time to do so.
    for (int i = 0; i < 40; ++i)
        h().frame([](Ui& ui) { widgets::button(ui, {.icon = icons::trash_2, .label = "Delete", .icon_only = true}); });
    EXPECT_EQ(h().ctx().tooltip_text(), "Delete");
    EXPECT_FLOAT_EQ(h().rect("Delete").width(), 28);
}

// --- Focus rings ----------------------------------------------------------------------------

TEST_F(Widgets, AFocusedButtonShowsItsRingOnlyWhileFocusIsVisible) {
    bool focus = true;
    bool has_focus = false;
    auto body = [&](Ui& ui) {
        const Response r = widgets::button(ui, {.label = "Connect"});
        // Asked for in the first frame only. The response was made before the request, so the
        // second frame is the first that can report the focus, hence the two frames below.
        if (focus) ui.request_focus(r);
        focus = false;
        has_focus = r.has_focus;
    };
    h().frame(body);
    h().frame(body);
    ASSERT_TRUE(has_focus);
    EXPECT_FALSE(painted(h(), c().accent)) << "no flag stored: no ring";
    widget_test::set_focus_visible(h().ctx(), false);
    h().frame(body);
    EXPECT_FALSE(painted(h(), c().accent));
    widget_test::set_focus_visible(h().ctx(), true);
    h().frame(body);
    // A default button paints nothing in the accent colour, as the checks above show, so all
    // accent vertices belong to the ring.
    const auto ring = bounds(vertices(h(), c().accent));
    ASSERT_TRUE(ring);
    // 2 points wide outside the button grown by 1: from 3 points outside inwards (the vertices reach
    // one point further: the transparent texel along the edges of ImGui's textured lines).
    const Rect button = h().rect("Connect");
    EXPECT_NEAR(ring->min.x, button.min.x - 4, 0.01);
    EXPECT_NEAR(ring->max.y, button.max.y + 4, 0.01);
}

// --- Icon buttons ---------------------------------------------------------------------------

struct IconCase {
    float side;
    float glyph;
    float radius;
};

class IconButton : public Widgets, public ::testing::WithParamInterface<IconCase> {};

TEST_P(IconButton, GlyphSizeAndCornerFollowTheSide) {
    const IconCase& k = GetParam();
    auto body = [&](Ui& ui) {
        ui.add_space(100);
        widgets::icon_button(ui, icons::x, "Close tab", k.side);
    };
    h().move_mouse({-100, -100});
    h().frame(body);
    // An icon button is found under its icon string followed by its tooltip text.
    const std::string id = std::string(icons::x) + "Close tab";
    const Rect rect = h().rect(id);
    EXPECT_EQ(rect.size().x, k.side);
    EXPECT_TRUE(painted(h(), c().text_secondary)) << "the glyph at rest";
    h().move_mouse(rect.centre());
    h().frame(body);
    // The glyph quad is the glyph's own box at the requested size.
    const ScaledFont font = fonts().scaled(theme::icons(k.glyph));
    const ImFontGlyph* g = font.glyph(0xE1B2);
    ASSERT_TRUE(g);
    const auto glyph = bounds(vertices_in(h(), c().text, rect));
    ASSERT_TRUE(glyph);
    EXPECT_NEAR(glyph->height(), (g->Y1 - g->Y0) * font.scale, 0.01);
    // The hover fill's left edge starts `radius` below the top (anti-aliased half a pixel either way).
    float edge_top = 1e9f;
    // On a rounded corner the straight left edge starts one radius below the top, so the highest
    // vertex within half a pixel of that edge gives the radius: with the top at 100 and a side of
    // 20, about 104, hence 4. The search is grown by 1 to take in the anti-aliased fringe. If
    // nothing matches, `edge_top` stays at 1e9 and the check fails.
    for (ImVec2 p : vertices_in(h(), c().hover, rect.expand(1)))
        if (std::abs(p.x - rect.min.x) <= 0.51f) edge_top = std::min(edge_top, p.y);
    EXPECT_NEAR(edge_top - rect.min.y, k.radius, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Sides, IconButton, ::testing::Values(IconCase{20, 12, 4}, IconCase{24, 14, 6}, IconCase{28, 16, 6}),
                         [](const auto& info) { return "side_" + std::to_string(int(info.param.side)); });

TEST_F(Widgets, AnIconButtonShowsItsTooltipBelow) {
    // The centre of the button: 24 wide from x = 0, and from y = 100 to 124 after the space.
    h().move_mouse({12, 112});
    for (int i = 0; i < 40; ++i)
        h().frame([](Ui& ui) {
            ui.add_space(100);
            widgets::icon_button(ui, icons::x, "Close tab", 24);
        });
    EXPECT_EQ(h().ctx().tooltip_text(), "Close tab");
    ASSERT_TRUE(h().ctx().tooltip_rect());
    // The tooltip starts 14 below the button's bottom edge at 124, not below the pointer at 112.
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->min.y, 124 + 14);
}

// --- Check boxes ----------------------------------------------------------------------------

TEST_F(Widgets, ACheckBoxFlipsOnAClickAndOnKeyboardActivation) {
    bool flag = false;
    int changes = 0;
    bool focus = false;
    auto body = [&](Ui& ui) {
        const Response r = widgets::checkbox(ui, flag, "Read only", FontId::proportional(13), 24, false, true);
        changes += r.changed;
        if (focus) ui.request_focus(r);
        focus = false;
    };
    h().frame(body);
    const Rect rect = h().rect("Read only");
    // The 22 beside the label is the box, 14 wide as the unlabelled check box below shows, and 8
    // between the two.
    EXPECT_FLOAT_EQ(rect.width(), text_width(fonts(), "Read only", FontId::proportional(13)) + 22);
    EXPECT_FLOAT_EQ(rect.height(), 24);
    h().click(rect.centre(), body);
    EXPECT_TRUE(flag);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(painted(h(), c().accent)) << "checked: the accent box";
    // With the pointer off the box, the second flip can only come from the keyboard.
    h().move_mouse({-100, -100});
    focus = true;
    // The focus has to be in place before the key arrives, so the request gets a frame of its own.
    h().frame(body);
    h().press_key(Key::Space);
    h().frame(body);
    h().frame(body);
    EXPECT_FALSE(flag);
    // Two frames ran after the key press, yet the total rose by just one: a press flips the flag
    // once and does not repeat.
    EXPECT_EQ(changes, 2);
}

TEST_F(Widgets, ADisabledCheckBoxKeepsItsFlag) {
    bool flag = true;
    bool changed = false;
    auto body = [&](Ui& ui) {
        // `|=` keeps a change reported in any frame of the click; a plain assignment would keep
        // only the last one.
        changed |= widgets::checkbox(ui, flag, "", FontId::proportional(13), 20, true, false).changed;
    };
    h().click({7, 10}, body);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(changed);
    // With an empty label the widget is found under "checkbox".
    EXPECT_FLOAT_EQ(h().rect("checkbox").width(), 14) << "no label: the box alone";
    EXPECT_TRUE(painted(h(), c().accent, 0.5f)) << "drawn at half opacity";
}

// --- Letter tiles ---------------------------------------------------------------------------

TEST_F(Widgets, LetterTileVariants) {
    // The tile is given only its fill; the letters' colour is its own choice, and this is the one
    // expected.
    const Colour ink = Colour::rgb(0x15161a);
    const Colour fill = Colour::rgb(0x4fa25a);
    for (std::uint8_t variant : {0, 1, 2}) {
        SCOPED_TRACE(int(variant));
        h().frame([&](Ui& ui) {
            // Painted straight into a fixed rectangle, without layout, so the checks can use plain
            // numbers: left and top edges at 100, centre at 110.
            widgets::letter_tile(ui.painter(), Rect::from_min_size({100, 100}, {20, 20}), fill, "MB", variant);
        });
        float edge_top = 1e9f;
        for (ImVec2 p : vertices(h(), fill))
            if (std::abs(p.x - 100) <= 0.51f) edge_top = std::min(edge_top, p.y);
        // The corner radius, measured as for the icon buttons, shrinks with the variant: 4, 3, 2.
        EXPECT_NEAR(edge_top - 100, variant == 0 ? 4 : variant == 1 ? 3 : 2, 0.6);
        const auto text = bounds(vertices(h(), ink));
        if (variant == 2) {
            EXPECT_FALSE(text);
            // Variant 2 draws no letters, so `text` is empty here and must not be dereferenced
            // below.
            continue;
        }
        ASSERT_TRUE(text);
        EXPECT_NEAR(text->centre().x, 110, 1.0);
        // The letters are 9 high in variant 0 and 7.5 in variant 1. The tolerance is wider than
        // elsewhere because the vertices bound the painted glyphs, while the layout's width also
        // counts the space at their sides.
        EXPECT_NEAR(text->width(), text_width(fonts(), "MB", theme::semibold(variant == 0 ? 9 : 7.5f)), 1.5);
    }
}

}  // namespace
