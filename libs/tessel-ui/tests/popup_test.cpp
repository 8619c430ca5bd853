// Tooltips and menus through harness frames with the real fonts.
#include "widget_support.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/window_settling.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

using tessel_ui::Rect;
using tessel_ui::Response;
using tessel_ui::Sense;
using tessel_ui::Ui;
using tessel_ui::chrome::TooltipPlacement;
using tessel_ui::testing::Harness;
namespace chrome = tessel_ui::chrome;
namespace theme = tessel_ui::theme;

class Tooltip : public widget_test::RestingHarness {
protected:

    // A 100 x 30 button at `at` whose tooltip is `text`.
    Response button(Ui& ui, ImVec2 at, std::string_view text, TooltipPlacement placement = TooltipPlacement::below(),
                    std::optional<std::string_view> hint = std::nullopt) {
        const Response r = ui.interact(Rect::from_min_size(at, {100, 30}), "button", Sense::Click);
        return chrome::tooltip(r, text, placement, hint);
    }
    // Rests the pointer on the button for `seconds`, frame by frame.
    void hover(ImVec2 at, double seconds, std::string_view text, TooltipPlacement placement = TooltipPlacement::below(),
               std::optional<std::string_view> hint = std::nullopt) {
        h().move_mouse({at.x + 50, at.y + 15});
        const int frames = int(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) h().frame([&](Ui& ui) { button(ui, at, text, placement, hint); });
    }

};

TEST_F(Tooltip, AppearsAfterTheHoverDelayBelowTheWidget) {
    hover({590, 300}, 0.2, "Close tab");
    EXPECT_FALSE(h().ctx().tooltip_rect()) << "too early";
    // The pointer rests without any event: the frame that shows the tooltip was asked for.
    const auto budget = h().scheduler().sleep_budget(h().now());
    ASSERT_TRUE(budget);
    EXPECT_GT(*budget, std::chrono::milliseconds(150));
    EXPECT_LE(*budget, std::chrono::milliseconds(230));
    hover({590, 300}, 0.25, "Close tab");
    ASSERT_TRUE(h().ctx().tooltip_rect());
    const Rect r = *h().ctx().tooltip_rect();
    EXPECT_EQ(h().ctx().tooltip_text(), "Close tab");
    EXPECT_FLOAT_EQ(r.min.y, 330 + 14);
    EXPECT_NEAR(r.centre().x, 640, 0.01);
    // One row of 17.4 points, margins 4 and 4, a 1-point border on each side.
    EXPECT_FLOAT_EQ(r.height(), 17.4f + 8 + 2);
    const float text_width = h().ctx().fonts().layout(tessel_ui::TextJob::simple("Close tab", tessel_ui::FontId::proportional(12), {}))->size.x;
    EXPECT_FLOAT_EQ(r.width(), text_width + 16 + 2);
}

TEST_F(Tooltip, AtTheBottomEdgeItOpensAbove) {
    hover({590, 760}, 0.5, "Close tab");
    ASSERT_TRUE(h().ctx().tooltip_rect());
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->max.y, 760 - 14);
}

TEST_F(Tooltip, RightPlacementFlipsLeftAtTheRightEdge) {
    hover({10, 300}, 0.5, "Explorer", TooltipPlacement::right());
    ASSERT_TRUE(h().ctx().tooltip_rect());
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->min.x, 110 + 16);
    EXPECT_NEAR(h().ctx().tooltip_rect()->centre().y, 315, 0.01);
    hover({1175, 300}, 0.5, "Explorer", TooltipPlacement::right());
    ASSERT_TRUE(h().ctx().tooltip_rect());
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->max.x, 1175 - 16);
}

TEST_F(Tooltip, EmptyTextShowsNothingAndKeepsTheResponse) {
    h().move_mouse({640, 315});
    Response in, out;
    for (int i = 0; i < 40; ++i)
        h().frame([&](Ui& ui) {
            in = ui.interact(Rect({590, 300}, {690, 330}), "button", Sense::Click);
            out = chrome::tooltip(in, "", TooltipPlacement::below());
        });
    EXPECT_FALSE(h().ctx().tooltip_rect());
    EXPECT_TRUE(out.hovered);
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(out.rect, in.rect);
}

TEST_F(Tooltip, ALineBreakGivesTwoRowsOf17Point4) {
    hover({590, 300}, 0.5, "Reconnect\nafter the broker restarted");
    ASSERT_TRUE(h().ctx().tooltip_rect());
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->height(), 2 * 17.4f + 8 + 2);
}

TEST_F(Tooltip, TheHintFollowsInMutedTextEightPointsOn) {
    hover({590, 300}, 0.5, "Command palette", TooltipPlacement::below(), "Ctrl+K");
    ASSERT_TRUE(h().ctx().tooltip_rect());
    tessel_ui::Fonts& fonts = h().ctx().fonts();
    const float text = fonts.layout(tessel_ui::TextJob::simple("Command palette", tessel_ui::FontId::proportional(12), {}))->size.x;
    const float hint = fonts.layout(tessel_ui::TextJob::simple("Ctrl+K", tessel_ui::FontId::proportional(12), {}))->size.x;
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->width(), text + 8 + hint + 16 + 2);
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->height(), 17.4f + 8 + 2) << "on the same line";
    // Both colours reach the draw list (straight alpha, as ImGui draws them).
    const ImDrawList* fg = nullptr;
    for (int i = 0; i < h().draw_data()->CmdListsCount; ++i) fg = h().draw_data()->CmdLists[i];
    ASSERT_TRUE(fg);
    bool muted = false, strong = false;
    for (const ImDrawVert& v : fg->VtxBuffer) {
        muted |= v.col == theme::DARK.text_muted.to_imgui();
        strong |= v.col == theme::DARK.text.to_imgui();
    }
    EXPECT_TRUE(muted);
    EXPECT_TRUE(strong);
}

TEST_F(Tooltip, NoneWhileAButtonIsHeldAndOnlyOnePerFrame) {
    h().move_mouse({640, 315});
    h().mouse_down();
    for (int i = 0; i < 40; ++i) h().frame([&](Ui& ui) { button(ui, {590, 300}, "Close tab"); });
    EXPECT_FALSE(h().ctx().tooltip_rect());
    h().mouse_up();
    std::string shown;
    for (int i = 0; i < 40; ++i)
        h().frame([&](Ui& ui) {
            const Response a = ui.interact(Rect({590, 300}, {690, 330}), "a", Sense::Click);
            Response b = a;  // a second widget that also counts as hovered
            b.id = a.id + 1;
            chrome::tooltip(a, "first", TooltipPlacement::below());
            chrome::tooltip(b, "second", TooltipPlacement::below());
        });
    EXPECT_EQ(h().ctx().tooltip_text(), "first");
}

TEST(Frames, TooltipAndMenuFramesOfBothThemes) {
    for (const theme::Colours* c : {&theme::DARK, &theme::LIGHT}) {
        const chrome::Frame t = chrome::tooltip_frame(*c);
        EXPECT_EQ(t.fill, c->popup);
        EXPECT_EQ(t.stroke, (tessel_ui::Stroke{1, c->border}));
        EXPECT_EQ(t.rounding, 6);
        EXPECT_EQ(t.inner_margin, (chrome::Margin{8, 8, 4, 4}));
        EXPECT_EQ(t.outer_margin, chrome::Margin{});
        EXPECT_EQ(t.shadow, (tessel_ui::Shadow{c->shadow.colour, 0, 6, 14, 0}));
        const chrome::Frame m = chrome::menu_frame(*c);
        EXPECT_EQ(m.fill, c->popup);
        EXPECT_EQ(m.rounding, 8);
        EXPECT_EQ(m.inner_margin, (chrome::Margin{4, 4, 4, 4}));
        EXPECT_EQ(m.shadow, (tessel_ui::Shadow{c->shadow.colour, 0, 12, 48, 0}));
    }
    EXPECT_EQ(chrome::menu_frame(theme::DARK).shadow.colour, tessel_ui::Colour::premultiplied(0x00000080));
    EXPECT_EQ(chrome::menu_frame(theme::LIGHT).shadow.colour, tessel_ui::Colour::premultiplied(0x0404062e));
}

TEST(Menu, OpensBelowTheAnchorTogglesAndClosesOnAClickOutside) {
    Harness h;
    bool drawn = false;
    int chosen = 0;
    auto body = [&](Ui& ui) {
        ui.add_space(100);
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        drawn = tessel_ui::popup::menu_below(ui, anchor, 4, chrome::menu_frame(ui.colours()), [&](Ui& menu) {
            if (menu.allocate({120, 28}, Sense::Click, "option").clicked) {
                ++chosen;
                tessel_ui::popup::close_current();
            }
        });
    };
    h.click({40, 112}, body);
    h.frame(body);  // past the unseen sizing frame
    ASSERT_TRUE(drawn);
    // The content sits inside the frame's border and margin, 4 points below the anchor.
    EXPECT_FLOAT_EQ(h.rect("option").min.x, 5);
    EXPECT_FLOAT_EQ(h.rect("option").min.y, 124 + 4 + 5);
    // A click on the anchor closes it again.
    h.click({40, 112}, body);
    h.frame(body);
    EXPECT_FALSE(drawn);
    // Open, then a click elsewhere closes it.
    h.click({40, 112}, body);
    h.frame(body);
    ASSERT_TRUE(drawn);
    h.click({900, 600}, body);
    h.frame(body);
    EXPECT_FALSE(drawn);
    // Open, choose the option: acted on once, and the menu closes.
    h.click({40, 112}, body);
    h.frame(body);
    const ImVec2 option = h.rect("option").centre();
    h.click(option, body);
    h.frame(body);
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(drawn);
}

TEST(Menu, AtTheBottomOfTheScreenItOpensAbove) {
    Harness h({.display = {800, 300}});
    bool drawn = false;
    auto body = [&](Ui& ui) {
        ui.add_space(270);
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        drawn = tessel_ui::popup::menu_below(ui, anchor, 4, chrome::menu_frame(ui.colours()),
                                             [](Ui& menu) { menu.allocate({120, 100}, Sense::Click, "option"); });
    };
    h.click({40, 280}, body);
    h.frame(body);
    h.frame(body);
    ASSERT_TRUE(drawn);
    EXPECT_LT(h.rect("option").max.y, 270.0f);
}

// The window of the popup `id` in the last frame.
Rect popup_window(ImGuiID id) {
    char name[32];
    std::snprintf(name, sizeof name, "##Popup_%08x", id);
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window ? Rect(window->Pos, window->Pos + window->Size) : Rect();
}

// The draw list of the popup `id` in the last frame.
const ImDrawList* popup_draw_list(ImGuiID id) {
    char name[32];
    std::snprintf(name, sizeof name, "##Popup_%08x", id);
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window ? window->DrawList : nullptr;
}

struct TallMenu {
    const char* name;
    float anchor_y;
    int rows;
    bool context;  // opened with a secondary click at the pointer rather than by a "..." button
};
void PrintTo(const TallMenu& c, std::ostream* os) { *os << c.name; }

// 28-point rows: 30 of them are taller than the room on either side of a row in the middle of a
// 1440 x 900 window, 40 of them taller than the window.
const TallMenu tall_menus[] = {
    {"from_a_high_row", 60, 30, false},
    {"from_a_low_row", 820, 30, false},
    {"context_menu_from_a_low_row", 820, 30, true},
    {"taller_than_the_window_from_a_high_row", 60, 40, false},
    {"taller_than_the_window_from_a_low_row", 820, 40, true},
};

class TallMenus : public testing::TestWithParam<TallMenu> {};

TEST_P(TallMenus, StayInsideTheWindowWithEveryEntryWithinReach) {
    const TallMenu& c = GetParam();
    Harness h({.display = {1440, 900}});
    const Rect window({0, 0}, {1440, 900});
    int chosen = -1;
    ImGuiID menu = 0;
    auto body = [&](Ui& ui) {
        ui.add_space(c.anchor_y);
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        const auto rows = [&](Ui& m) {
            for (int i = 0; i < c.rows; ++i) {
                const Response row = m.allocate({200, 28}, Sense::Click, "row " + std::to_string(i));
                m.painter().rect_filled(row.rect, 0, m.colours().hover);  // an entry's fill, up to its edges
                if (tessel_ui::popup::chosen(row)) chosen = i;
            }
        };
        const chrome::Frame frame = tessel_ui::popup::frame(ui.colours());
        if (c.context) {
            tessel_ui::popup::context_menu(ui, anchor, frame, rows);
            menu = ImHashStr("tessel-ui-context-menu", 0, anchor.id);
        } else {
            tessel_ui::popup::menu_below(ui, anchor, tessel_ui::popup::menu_gap, frame, rows);
            menu = tessel_ui::popup::menu_below_id(anchor);
        }
    };
    h.click({40, c.anchor_y + 12}, body, c.context ? 1 : 0);
    h.frame(body);  // past the unseen sizing frame
    h.frame(body);
    ASSERT_TRUE(tessel_ui::popup::is_open(menu));
    const Rect shown = popup_window(menu);
    EXPECT_TRUE(window.contains(shown)) << shown.min.y << ".." << shown.max.y;
    EXPECT_TRUE(shown.contains(h.rect("row 0"))) << "the first entry shows";

    // The wheel over the menu brings the last entry into it, and a click there chooses it.
    const std::string last = "row " + std::to_string(c.rows - 1);
    h.move_mouse(shown.centre());
    h.frame(body);
    for (int i = 0; i < 40 && !shown.contains(h.rect(last)); ++i) {
        h.wheel(-1);
        h.frame(body);
    }
    ASSERT_TRUE(shown.contains(h.rect(last)));
    EXPECT_TRUE(window.contains(popup_window(menu)));
    // Scrolled, the entries pass under the 1-point border at the top edge: it stays drawn over them.
    const Rect inside_border = shown.shrink(1);
    for (const ImDrawCmd& cmd : popup_draw_list(menu)->CmdBuffer) {
        const Rect clip({cmd.ClipRect.x, cmd.ClipRect.y}, {cmd.ClipRect.z, cmd.ClipRect.w});
        if (clip == window || cmd.ElemCount == 0) continue;  // the frame, painted under the entries
        EXPECT_TRUE(inside_border.contains(clip)) << clip.min.y << ".." << clip.max.y;
    }
    h.click(h.rect(last).centre(), body);
    EXPECT_EQ(chosen, c.rows - 1);
}

INSTANTIATE_TEST_SUITE_P(Menus, TallMenus, testing::ValuesIn(tall_menus),
                         [](const auto& info) { return std::string(info.param.name); });

// How each kind of popup opens from the anchor.
enum class Opener : std::uint8_t { MenuBelow, ContextMenu, ShowAt };

struct FirstFrames {
    const char* name;
    float anchor_y;
    int rows;
    Opener opener;
};
void PrintTo(const FirstFrames& c, std::ostream* os) { *os << c.name; }

// Rows near the bottom of a 1440 x 900 window: the popup fits only above, or not at all.
const FirstFrames first_frames[] = {
    {"menu_from_a_low_row", 820, 5, Opener::MenuBelow},
    {"menu_taller_than_the_window", 820, 40, Opener::MenuBelow},
    {"context_menu_from_a_low_row", 820, 30, Opener::ContextMenu},
    {"popup_at_a_low_row", 820, 5, Opener::ShowAt},
};

class PopupFirstFrames : public testing::TestWithParam<FirstFrames> {};

// A popup is measured in a hidden first frame and placed by that size in the next: the window asks
// for the frames that show it in place, with no input, and then for none.
TEST_P(PopupFirstFrames, AfterTheOpeningClickTheWindowDrawsThePopupInPlaceAndSettles) {
    const FirstFrames& c = GetParam();
    Harness h({.display = {1440, 900}});
    const Rect window({0, 0}, {1440, 900});
    const ImGuiID menu = ImHashStr("first-frames-popup");
    auto body = [&](Ui& ui) {
        ui.add_space(c.anchor_y);
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        const auto rows = [&](Ui& m) {
            for (int i = 0; i < c.rows; ++i) m.allocate({200, 28}, Sense::Click, "row " + std::to_string(i));
        };
        const chrome::Frame frame = tessel_ui::popup::frame(ui.colours());
        switch (c.opener) {
            case Opener::MenuBelow: tessel_ui::popup::menu_below(ui, anchor, tessel_ui::popup::menu_gap, frame, rows); break;
            case Opener::ContextMenu: tessel_ui::popup::context_menu(ui, anchor, frame, rows); break;
            case Opener::ShowAt:
                if (anchor.clicked) tessel_ui::popup::open(menu);
                tessel_ui::popup::show_at(ui, menu, {anchor.rect.min.x, anchor.rect.max.y}, frame, rows);
                break;
        }
    };
    h.click({40, c.anchor_y + 12}, body, c.opener == Opener::ContextMenu ? 1 : 0);
    const int frames = h.idle(body);
    EXPECT_LT(frames, 16) << "settles";
    EXPECT_FALSE(h.scheduler().sleep_budget(h.now())) << "then asks for no frame";
    ImGuiID open_id = menu;
    if (c.opener == Opener::MenuBelow) open_id = tessel_ui::popup::menu_below_id(*h.item("anchor"));
    if (c.opener == Opener::ContextMenu) open_id = ImHashStr("tessel-ui-context-menu", 0, h.item("anchor")->id);
    ASSERT_TRUE(tessel_ui::popup::is_open(open_id));
    const Rect shown = popup_window(open_id);
    EXPECT_TRUE(window.contains(shown)) << shown.min.y << ".." << shown.max.y;
    ASSERT_TRUE(h.item("row 0"));
    EXPECT_TRUE(shown.contains(h.rect("row 0"))) << "the first entry shows";
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupFirstFrames, testing::ValuesIn(first_frames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IdleWindow, AStillFrameAsksForNoOther) {
    Harness h;
    auto body = [](Ui& ui) { ui.allocate({80, 24}, Sense::Click, "anchor"); };
    h.frame(body);
    EXPECT_LE(h.idle(body), 2);
    EXPECT_FALSE(h.scheduler().sleep_budget(h.now()));
    h.move_mouse({40, 12});
    h.frame(body);
    EXPECT_LE(h.idle(body), 2) << "a hover settles as well";
    EXPECT_FALSE(h.scheduler().sleep_budget(h.now()));
}

// A popup whose size changes in every frame would keep an idle window drawing: the window asks for
// a few frames in a row, then waits for input.
TEST(IdleWindow, APopupThatKeepsChangingItsSizeStopsAskingAfterAFewFrames) {
    Harness h;
    const ImGuiID menu = ImHashStr("growing-popup");
    float height = 20;
    auto body = [&](Ui& ui) {
        tessel_ui::popup::show_at(ui, menu, {40, 40}, tessel_ui::popup::frame(ui.colours()),
                                  [&](Ui& m) { m.allocate({100, height += 1}, Sense::Hover); });
    };
    h.frame([&](Ui& ui) {
        tessel_ui::popup::open(menu);
        body(ui);
    });
    const int frames = h.idle(body, 100);
    EXPECT_GE(frames, 2) << "the frames that place it";
    EXPECT_LE(frames, tessel_ui::WindowSettling::frames_in_a_row + 1);
    EXPECT_FALSE(h.scheduler().sleep_budget(h.now()));
}

}  // namespace
