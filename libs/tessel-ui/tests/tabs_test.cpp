// The tab strip through harness frames: tab widths, clicks, closing, dragging to a new place, the
// overflow button and its menu, and scrolling the active tab into view.
#include "widget_support.hpp"

#include <tessel_ui/chrome/tabs.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::chrome::tabs;
using tessel_ui::testing::Harness;

float text_width(Fonts& fonts, std::string_view text, FontId font) {
    return fonts.layout(TextJob::simple(text, font, {}))->size.x;
}

// Whether the "icons" glyph `code_point` was painted inside `area` in the last frame (its quad's
// texture corner is the glyph's).
constexpr unsigned icon_code_point = 0xE061;  // icons::box, every test tab's icon

bool glyph_painted(const Harness& h, unsigned code_point, const Rect& area) {
    const ImFontGlyph* g = const_cast<Harness&>(h).ctx().fonts().scaled(theme::icons(14)).glyph(code_point);
    if (!g) return false;
    const ImDrawData* data = h.draw_data();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.uv.x == g->U0 && v.uv.y == g->V0 && v.pos.x >= area.min.x && v.pos.x <= area.max.x &&
                v.pos.y >= area.min.y && v.pos.y <= area.max.y)
                return true;
    return false;
}

Tab make_tab(std::string title, std::uint64_t id) {
    Tab t;
    t.icon = std::string(icons::box);
    t.title = std::move(title);
    t.subtitle = "Workspace";
    t.id = id;
    t.colour = Colour::rgb(0x3574f0);
    return t;
}

std::vector<Tab> some_tabs(std::size_t n) {
    std::vector<Tab> tabs;
    for (std::size_t i = 0; i < n; ++i) tabs.push_back(make_tab("Holding registers " + std::to_string(i), 100 + i));
    return tabs;
}

class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.move_mouse({-100, -100});
        h.frame([](Ui&) {});
    }
    // One frame of a strip `width` wide at the top of the screen.
    TabsOutput frame(float width, std::optional<std::size_t> active = 0, bool on_demand = true) {
        TabsOutput out;
        h.frame([&](Ui& ui) {
            ui.child(Rect({0, 0}, {width, 200}), [&](Ui& inner) {
                TabStrip strip;
                strip.tabs = tabs;
                strip.active = active;
                strip.overflow_on_demand = on_demand;
                out = show(inner, strip);
            });
        });
        return out;
    }
    TabsOutput click(ImVec2 at, int button = 0, std::optional<std::size_t> active = 0) {
        h.move_mouse(at);
        frame(1000, active);
        h.mouse_down(button);
        frame(1000, active);
        h.mouse_up(button);
        return frame(1000, active);
    }
    Fonts& fonts() { return h.ctx().fonts(); }

    Harness h;
    std::vector<Tab> tabs = some_tabs(3);
};

TEST_F(TabStripTest, WidthIsTheFixedPartsPlusTitleSubtitleBadgeAndDot) {
    const float title = text_width(fonts(), "Coils", FontId::proportional(13));
    const float subtitle = text_width(fonts(), "Workspace", FontId::proportional(12));
    const float one = text_width(fonts(), "1", theme::mono_medium(10));
    const float twelve = text_width(fonts(), "12", theme::mono_medium(10));
    struct Case {
        const char* name;
        BadgeKind badge_kind;
        std::uint64_t badge_value;
        TabDot dot;
        float expected;
    };
    const Case cases[] = {
        {"plain", BadgeKind::None, 0, TabDot::None, 88 + title + subtitle},
        {"badge of value 0 shows 1", BadgeKind::Outlined, 0, TabDot::None,
         88 + title + subtitle + std::max(one + 8, 16.0f) + 7},
        {"filled badge of 12", BadgeKind::Filled, 11, TabDot::None,
         88 + title + subtitle + std::max(twelve + 8, 16.0f) + 7},
        {"dot", BadgeKind::None, 0, TabDot::Warn, 88 + title + subtitle + 14},
    };
    for (const Case& c : cases) {
        Tab t = make_tab("Coils", 1);
        t.badge_kind = c.badge_kind;
        t.badge_value = c.badge_value;
        t.dot = c.dot;
        EXPECT_NEAR(tab_width(fonts(), t, 300), c.expected, 0.01) << c.name;
    }
    // A title too long for the widest tab is cut and the tab is exactly that wide.
    const Tab long_tab = make_tab(std::string(80, 'W'), 1);
    EXPECT_FLOAT_EQ(tab_width(fonts(), long_tab, 300), 300);
    tabs = {long_tab};
    frame(1000);
    EXPECT_FLOAT_EQ(h.rect("tab-0").width(), 300);
}

TEST_F(TabStripTest, ClicksActivateAndMiddleClicksOrTheCloseButtonClose) {
    frame(1000);
    const Rect second = h.rect("tab-1");
    TabsOutput out = click(second.centre());
    EXPECT_EQ(out.clicked, 1u);
    EXPECT_FALSE(out.closed);
    EXPECT_EQ(out.responses.size(), 3u);

    out = click(second.centre(), 2);
    EXPECT_EQ(out.closed, 1u);
    EXPECT_FALSE(out.clicked);

    // The close glyph shows on the active tab; clicking it closes that tab only.
    frame(1000);
    const Rect close = h.rect("tab-x-0");
    EXPECT_FLOAT_EQ(close.width(), 20);
    EXPECT_FLOAT_EQ(close.max.x, h.rect("tab-0").max.x - 6);
    out = click(close.centre());
    EXPECT_EQ(out.closed, 0u);
    EXPECT_FALSE(out.clicked);
}

TEST_F(TabStripTest, DraggingATabOntoAnotherMovesItAndOntoItselfDoesNothing) {
    frame(1000);
    const Rect first = h.rect("tab-0");
    const Rect third = h.rect("tab-2");
    const Colour accent = theme::DARK.accent;

    auto drag = [&](ImVec2 to) {
        std::vector<TabsOutput> outs;
        h.move_mouse(first.centre());
        outs.push_back(frame(1000));
        h.mouse_down();
        outs.push_back(frame(1000));
        h.move_mouse(to);
        outs.push_back(frame(1000));
        outs.push_back(frame(1000));
        const bool bar = !widget_test::vertices_in(h, accent, Rect({third.min.x - 0.5f, third.min.y},
                                                                   {third.min.x + 2.5f, third.max.y}))
                              .empty();
        EXPECT_TRUE(current_drag(h.ctx()).has_value());
        h.mouse_up();
        outs.push_back(frame(1000));
        outs.push_back(frame(1000));
        return std::pair{outs, bar};
    };

    auto [outs, bar] = drag(third.centre());
    EXPECT_TRUE(bar) << "the accent bar marks the tab a drop would land on";
    EXPECT_EQ(outs[4].moved, (std::pair<std::size_t, std::size_t>{0, 2}));
    for (const TabsOutput& o : outs) EXPECT_FALSE(o.clicked) << "a drag is not a click";
    EXPECT_FALSE(current_drag(h.ctx()).has_value());

    auto [self, self_bar] = drag({first.centre().x + 20, first.centre().y});
    for (const TabsOutput& o : self) EXPECT_FALSE(o.moved);
}

// A tab closes while another is held: the press and the drag stay with the tab the pointer took,
// now one place further left.
TEST_F(TabStripTest, APressAndADragStayWithTheirTabWhenATabBeforeItCloses) {
    tabs = some_tabs(4);
    frame(1000);
    const Rect third = h.rect("tab-2");
    const Rect second = h.rect("tab-1");
    const Rect first = h.rect("tab-0");

    // Pressed on the third tab; the first closes, so the fourth slides under the pointer; the
    // release there clicks neither.
    h.move_mouse(third.centre());
    frame(1000);
    h.mouse_down();
    frame(1000);
    tabs.erase(tabs.begin());
    frame(1000);
    EXPECT_TRUE(h.item("tab-1")->pressed) << "the press stays with the pressed tab";
    EXPECT_FALSE(h.item("tab-2")->pressed);
    h.mouse_up();
    TabsOutput out = frame(1000);
    EXPECT_FALSE(out.clicked) << "a release over a tab that was never pressed is no click";
    ASSERT_EQ(out.responses.size(), 3u);

    // Dragged from the third place; the first closes mid-drag; dropped on the (new) first tab.
    tabs = some_tabs(4);
    frame(1000);
    h.move_mouse(third.centre());
    frame(1000);
    h.mouse_down();
    frame(1000);
    h.move_mouse(second.centre());
    frame(1000);
    frame(1000);
    ASSERT_TRUE(current_drag(h.ctx()));
    tabs.erase(tabs.begin());
    frame(1000);
    EXPECT_EQ(current_drag(h.ctx())->index, 1u) << "the drag names the tab's new place";
    h.move_mouse(first.centre());
    frame(1000);
    frame(1000);
    h.mouse_up();
    out = frame(1000);
    EXPECT_EQ(out.moved, (std::pair<std::size_t, std::size_t>{1, 0}));
    frame(1000);
}

// Tabs change in the very frame of the drop, before the dragged tab could tell its new place: the
// move names the tabs of that frame, and a dragged tab that closed moves nothing.
TEST_F(TabStripTest, ADropInTheFrameTheTabsChangeMovesTheDraggedTabOrNothing) {
    auto five = [] {
        std::vector<Tab> out;
        for (std::uint64_t i = 0; i < 5; ++i) out.push_back(make_tab("Coils " + std::to_string(i), 100 + i));
        return out;
    };
    tabs = five();
    frame(1000);
    const Rect first = h.rect("tab-0");
    const Rect fourth = h.rect("tab-3");
    // The tab of id 103 dragged from the fourth place onto the first; `change` is applied in the
    // release frame.
    auto drop = [&](auto change) {
        tabs = five();
        h.move_mouse(fourth.centre());
        frame(1000);
        h.mouse_down();
        frame(1000);
        h.move_mouse(first.centre());
        frame(1000);
        frame(1000);
        change();
        h.mouse_up();
        const TabsOutput out = frame(1000);
        frame(1000);
        return out;
    };

    TabsOutput out = drop([&] { tabs.erase(tabs.begin() + 1); });
    ASSERT_EQ(tabs[2].id, 103u);
    EXPECT_EQ(out.moved, (std::pair<std::size_t, std::size_t>{2, 0})) << "the dragged tab now sits third";

    out = drop([&] { tabs.erase(tabs.begin() + 3); });
    EXPECT_FALSE(out.moved) << "the dragged tab closed: nothing to move";
}

TEST_F(TabStripTest, OverflowShowsTheButtonInTheSameFrameAndItsMenuActivatesATab) {
    tabs = some_tabs(4);
    frame(1200);
    EXPECT_FALSE(h.item("tessel-ui-tabs-overflow")) << "all tabs fit";
    // Narrowed: the frame is laid out again and the button is there at once.
    frame(500);
    EXPECT_EQ(h.last_passes(), 2);
    ASSERT_TRUE(h.item("tessel-ui-tabs-overflow"));
    const Rect button = h.rect("tessel-ui-tabs-overflow");
    EXPECT_FLOAT_EQ(button.width(), 32);
    EXPECT_FLOAT_EQ(button.max.x, 500);
    EXPECT_LE(h.rect("tab-0").min.x, button.min.x);
    frame(500);
    EXPECT_EQ(h.last_passes(), 1) << "no second pass while the state stays";

    // The menu lists every tab; a row activates its tab.
    h.move_mouse(button.centre());
    frame(500);
    h.mouse_down();
    frame(500);
    h.mouse_up();
    for (int i = 0; i < 4; ++i) frame(500);
    const std::string label = tabs[3].title + " \u00b7 Workspace";
    ASSERT_TRUE(h.item("Open tabs"));
    ASSERT_TRUE(h.item(label));
    const Rect row = h.rect(label);
    EXPECT_NEAR(row.max.x, button.max.x - 4 - 1, 1) << "the menu's right edge is at the button's";
    // The active tab's row shows the check mark in its icon column, the others their tab's icon.
    auto icon_column = [&](std::size_t i) {
        const Rect r = h.rect(tabs[i].title + " \u00b7 Workspace");
        return Rect(r.min, {r.min.x + 22, r.max.y});
    };
    EXPECT_TRUE(glyph_painted(h, 0xE06C, icon_column(0))) << "check on the active tab";
    EXPECT_FALSE(glyph_painted(h, 0xE06C, icon_column(1)));
    EXPECT_TRUE(glyph_painted(h, icon_code_point, icon_column(1)));
    h.move_mouse(row.centre());
    frame(500);
    h.mouse_down();
    frame(500);
    h.mouse_up();
    const TabsOutput out = frame(500);
    EXPECT_EQ(out.clicked, 3u);
    frame(500);
    EXPECT_FALSE(h.item(label)) << "the menu closed";

    // Wide again: the button goes in the same frame.
    frame(1200);
    EXPECT_EQ(h.last_passes(), 2);
    EXPECT_FALSE(h.item("tessel-ui-tabs-overflow"));

    // Shown always when asked so, even without tabs.
    tabs.clear();
    frame(1400, std::nullopt, false);
    EXPECT_TRUE(h.item("tessel-ui-tabs-overflow"));
}

TEST_F(TabStripTest, SwitchingTheActiveTabScrollsItIntoViewOnceAndTheWheelScrollsSideways) {
    tabs = some_tabs(8);
    frame(600, 0);
    frame(600, 0);
    const float visible_right = 600 - 32;
    EXPECT_FLOAT_EQ(h.rect("tab-0").min.x, 0);

    // A switch to the last tab brings it into view in that very frame, by the least distance.
    frame(600, 7);
    EXPECT_NEAR(h.rect("tab-7").max.x, visible_right, 0.01);

    // The wheel (vertical or horizontal) scrolls the row; the same active tab is not pulled back.
    h.move_mouse({100, 15});
    frame(600, 7);
    ImGui::GetIO().MouseWheel = 40;
    frame(600, 7);
    frame(600, 7);
    EXPECT_FLOAT_EQ(h.rect("tab-0").min.x, 0);
    // Adding a tab while the same one stays active does not scroll either.
    tabs.push_back(make_tab("Input registers", 999));
    frame(600, 7);
    EXPECT_FLOAT_EQ(h.rect("tab-0").min.x, 0);
    ImGui::GetIO().MouseWheel = -1;
    frame(600, 7);
    frame(600, 7);
    EXPECT_LT(h.rect("tab-0").min.x, 0);

    // An active index beyond the list counts as none.
    frame(600, 42);
    EXPECT_FALSE(frame(600, 42).clicked);
}

}  // namespace
