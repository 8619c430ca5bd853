// The navigation tree's rows, detail lines, "nothing matches" line and rail buttons through harness
// frames: expansion by click and keyboard, the "…" button and link, highlights, guides and pills.
#include "widget_support.hpp"

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using namespace tessel_ui::chrome::tree;
namespace theme = tessel_ui::theme;
using widget_test::bounds;
using widget_test::painted;
using widget_test::vertices_in;

class Tree : public widget_test::RestingHarness {};

// A small explorer: a site with two connections, the first with two tags. The caller keeps the
// expansion, as the explorer does, and toggles it on a click or a keyboard activation.
struct Node {
    // Also the key in Explorer::expanded and the name the tests look a row up by, so two nodes
    // with the same label would open and close together.
    std::string label;
    // Empty for a leaf, which then gets a link and ignores clicks on the row itself.
    std::vector<Node> children;
};

struct Explorer {
    Node root{"Plant", {{"Line 1", {{"Pump speed", {}}, {"Valve", {}}}}, {"Line 2", {}}}};
    // Labels of the open rows. Collapsing a row erases its own label alone, so a descendant that
    // was open shows open again once its parent is expanded.
    std::set<std::string> expanded;
    std::vector<std::string> opened;  // rows whose link was clicked

    // Draws the node's row, then recurses into its children one level deeper, so the rows come out
    // in reading order from top to bottom.
    void rows(Ui& ui, const Node& node, std::uint64_t depth) {
        // Read once, before the row handles its input. A toggle in this frame changes `expanded`
        // but not `open`, so the children appear or vanish one frame later; the tests therefore
        // draw another frame before looking for them.
        const bool open = expanded.contains(node.label);
        TreeRow row;
        row.label = node.label;
        row.depth = depth;
        row.guides = true;
        // Having no children wins over the expansion state, so a leaf shows as Leaf whatever
        // `expanded` holds.
        row.expander = node.children.empty() ? Expander::Leaf : open ? Expander::Expanded : Expander::Collapsed;
        if (node.children.empty()) row.link = "Open";
        const TreeRowResponse r = show(ui, row);
        if (r.row.clicked_or_activated() && !node.children.empty()) {
            if (open) expanded.erase(node.label);
            else expanded.insert(node.label);
        }
        // The link's response is optional: it has to be tested before it is read, since rows with
        // children set no link.
        if (r.link && r.link->clicked) opened.push_back(node.label);
        if (open)
            for (const Node& child : node.children) rows(ui, child, depth + 1);
    }
    void draw(Ui& ui) {
        // Without vertical spacing each row starts exactly where the one above ends, which the
        // click test checks.
        ui.set_spacing({0, 0});
        rows(ui, root, 0);
    }
};

TEST_F(Tree, ClicksExpandAndCollapseAndLinksOpen) {
    Explorer e;
    auto body = [&](Ui& ui) { e.draw(ui); };
    h().frame(body);
    EXPECT_FALSE(h().item("Line 1")) << "collapsed: children are not drawn";
    const Rect plant = h().rect("Plant");
    EXPECT_FLOAT_EQ(plant.height(), 24);
    EXPECT_FLOAT_EQ(plant.width(), 1280);
    h().click(plant.centre(), body);
    // The click has toggled "Plant"; this extra frame is the first to draw its children.
    h().frame(body);
    ASSERT_TRUE(h().item("Line 1"));
    EXPECT_FLOAT_EQ(h().rect("Line 1").min.y, plant.max.y) << "rows follow each other";
    h().click(h().rect("Line 1").centre(), body);
    h().frame(body);
    ASSERT_TRUE(h().item("Valve"));
    // The link of a leaf opens it, and does not count as a click on the row.
    const Rect link = h().rect("Valve/link");
    // The link ends 8 points short of the row's right edge at 1280.
    EXPECT_FLOAT_EQ(link.max.x, 1280 - 8);
    EXPECT_FLOAT_EQ(link.height(), 18);
    h().move_mouse(link.centre());
    h().frame(body);
    EXPECT_TRUE(painted(h(), Colour::premultiplied(0x0a152b2e))) << "hovered link fill";
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    h().click(link.centre(), body);
    EXPECT_EQ(e.opened, std::vector<std::string>{"Valve"});
    // The row's response is read before any further frame replaces it.
    EXPECT_FALSE(h().item("Valve")->clicked);
    // Collapsing the top row hides everything below it.
    h().click(plant.centre(), body);
    h().frame(body);
    EXPECT_FALSE(h().item("Line 1"));
    // Still the single entry from "Valve": the clicks that expanded and collapsed rows with
    // children added nothing.
    EXPECT_TRUE(e.opened.size() == 1);
}

TEST_F(Tree, KeyboardMovesBetweenRowsAndToggles) {
    Explorer e;
    e.expanded.insert("Plant");
    bool focus = true;
    auto body = [&](Ui& ui) {
        e.draw(ui);
        // Focus can be requested only through the Ui, hence inside the frame, and only once the
        // harness holds a response for "Plant".
        if (focus && h().item("Plant")) ui.request_focus(*h().item("Plant"));
    };
    h().frame(body);
    h().frame(body);
    // The request has to stop here. Repeated in each frame, it would pull the focus back to
    // "Plant" after the Down key had moved it.
    focus = false;
    h().frame(body);
    EXPECT_TRUE(h().item("Plant")->has_focus);
    h().press_key(Key::Down);
    h().frame(body);
    h().frame(body);
    ASSERT_TRUE(h().item("Line 1")->has_focus);
    h().press_key(Key::Enter);
    // Two frames after the key: the first handles it and changes `expanded`, the second draws the
    // rows that follow from the change.
    h().frame(body);
    h().frame(body);
    EXPECT_TRUE(e.expanded.contains("Line 1")) << "Enter expands";
    EXPECT_TRUE(h().item("Pump speed"));
    h().press_key(Key::Space);
    h().frame(body);
    h().frame(body);
    EXPECT_FALSE(e.expanded.contains("Line 1")) << "Space collapses again";
    EXPECT_FALSE(h().item("Pump speed"));
}

TEST_F(Tree, MoreButtonIsInvisibleUntilHoveredButAlwaysClickable) {
    // Gathered with |= in the body, because a click is spread over several frames and a later
    // frame would otherwise overwrite the one that reported it.
    bool row_clicked = false, more_clicked = false;
    auto body = [&](Ui& ui) {
        TreeRow row;
        row.label = "Boiler";
        row.more = true;
        row.icon_kind = RowIcon::LetterTile;
        row.icon = "BO";
        row.icon_colour = Colour::rgb(0x4fa25a);
        const TreeRowResponse r = show(ui, row);
        // Inside a lambda ASSERT_TRUE leaves only the lambda, not the test. It keeps the
        // dereference below from running on an empty result.
        ASSERT_TRUE(r.more);
        row_clicked |= r.row.clicked;
        more_clicked |= r.more->clicked;
    };
    h().frame(body);
    const Rect more = h().rect("Boiler/more");
    // In a row 24 high this puts the button at x 1252 to 1272 and y 2 to 22, so it also ends 8
    // points before the right edge.
    EXPECT_EQ(more, Rect::from_centre_size({1280 - 18, 12}, {20, 20}));
    // Both glyph colours are checked, since the glyph is drawn in text_secondary when only the row
    // is hovered and in text when the button is.
    EXPECT_TRUE(vertices_in(h(), c().text_secondary, more).empty()) << "no glyph without hover";
    EXPECT_TRUE(vertices_in(h(), c().text, more).empty());
    // Hovering the row shows the glyph in text_secondary, without the button's fill.
    h().move_mouse({300, 12});
    h().frame(body);
    EXPECT_FALSE(vertices_in(h(), c().text_secondary, more).empty());
    EXPECT_TRUE(vertices_in(h(), c().hover, more).empty());
    EXPECT_TRUE(painted(h(), c().faint)) << "hovered row";
    // Straight onto the button from outside: it reacts to the click, the row does not.
    h().move_mouse({-100, -100});
    // A frame with the pointer outside ends the row's hover, so the click below starts with the
    // button invisible.
    h().frame(body);
    h().click(more.centre(), body);
    EXPECT_TRUE(more_clicked);
    EXPECT_FALSE(row_clicked);
    EXPECT_FALSE(vertices_in(h(), c().hover, more).empty()) << "hovered button fill";
    EXPECT_FALSE(vertices_in(h(), c().text, more).empty()) << "glyph in text while hovered";
}

struct HighlightCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::string_view label;
    std::string_view query;
    // Half-open range of byte offsets into the label, not of characters. In "Kühler 2" the ü takes
    // bytes 1 and 2, so "ler" is 4 to 7. Empty when there is nothing to highlight.
    std::optional<Match> match;
};

// In the last case the bytes 0 to 4 do match, but "é" takes bytes 3 and 4, so the end at 4 would
// split it and the result is empty.
const HighlightCase highlight_cases[] = {
    {"at_the_start", "Pump speed", "pump", Match{0, 4}},
    {"at_the_end", "Pump speed", "speed", Match{5, 10}},
    {"whole_label", "Valve", "valve", Match{0, 5}},
    {"first_of_two", "abab", "b", Match{1, 2}},
    {"ascii_letters_fold", "PLC-Main", "plc-m", Match{0, 5}},
    {"after_a_multibyte_character", "Kühler 2", "ler", Match{4, 7}},
    {"multibyte_query", "Kühler", "üh", Match{1, 4}},
    {"no_occurrence", "Pump speed", "flow", std::nullopt},
    {"empty_query", "Pump", "", std::nullopt},
    {"query_longer_than_label", "Pu", "pump", std::nullopt},
    // Only A to Z fold: an upper-case accented letter does not match its lower-case query.
    {"non_ascii_upper_case_does_not_fold", "Ärger", "ä", std::nullopt},
    // A byte match inside a character is no match: "é" is C3 A9, "\xa9" its second byte.
    {"inside_a_character", "Café", "\xa9", std::nullopt},
    {"ending_inside_a_character", "Café", "caf\xc3", std::nullopt},
};

class Highlight : public Tree, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(Highlight, MatchesOnCharacterBoundaries) {
    const HighlightCase& t = GetParam();
    EXPECT_EQ(query_match(t.label, t.query), t.match);
}

// The generator replaces the running index with the case's name, so a failure reads as
// MatchesOnCharacterBoundaries/at_the_end, for example.
INSTANTIATE_TEST_SUITE_P(Cases, Highlight, ::testing::ValuesIn(highlight_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tree, HighlightPaintsExactlyTheMatchedCharacters) {
    // Leaf, letter tile: nothing else of the row is painted in `link`.
    auto row_with = [](std::string_view query) {
        // The view is captured by value and stays valid because the callers pass string literals.
        return [query](Ui& ui) {
            TreeRow row;
            row.label = "Pump speed";
            row.query = query;
            row.icon_kind = RowIcon::LetterTile;
            row.icon = "P";
            row.icon_colour = Colour::rgb(0x4fa25a);
            show(ui, row);
        };
    };
    // 48, the x at which the label of a row at depth 0 starts.
    const float label_x = 6 + 22 + 14 + 6;
    for (const auto& [query, before, match] :
         {std::tuple{"pump", "", "Pump"}, std::tuple{"speed", "Pump ", "speed"}}) {
        h().frame(row_with(query));
        const auto lit = bounds(vertices_in(h(), c().link, Rect({0, 0}, {1280, 24})));
        ASSERT_TRUE(lit) << query;
        // The text before the match is measured in the regular font and the match in semibold,
        // because the row lays them out that way. For "speed" the highlight should start at 48
        // plus the width of "Pump ".
        const float start = label_x + fonts().layout(TextJob::simple(before, FontId::proportional(13), {}))->size.x;
        const float width = fonts().layout(TextJob::simple(match, theme::semibold(13), {}))->size.x;
        EXPECT_GE(lit->min.x, start - 0.5f) << query;
        EXPECT_LE(lit->max.x, start + width + 2) << query << ": glyph edges may pass the advance a little";
        // The bounds above would also hold if a single letter were lit; asking for 70 % of the
        // width rules that out.
        EXPECT_GT(lit->width(), width * 0.7f) << query;
    }
    h().frame(row_with("flow"));
    EXPECT_TRUE(vertices_in(h(), c().link, Rect({0, 0}, {1280, 24})).empty());
}

TEST_F(Tree, GuidesOnePerLevel) {
    std::uint64_t depth = 0;
    auto body = [&](Ui& ui) {
        // Moves the row to x 50 and y 100, so that guides placed relative to the window instead of
        // the row would fail.
        ui.add_space(100);
        ui.horizontal([&](Ui& row) {
            row.add_space(50);
            row.vertical([&](Ui& v) {
                TreeRow r;
                r.label = "Tag";
                r.depth = depth;
                r.guides = true;
                r.icon_kind = RowIcon::LetterTile;
                r.icon = "T";
                show(v, r);
            });
        });
    };
    h().frame(body);
    EXPECT_FALSE(painted(h(), c().border)) << "depth 0: no guides";
    depth = 3;
    h().frame(body);
    const Rect row = h().rect("Tag");
    EXPECT_FLOAT_EQ(row.min.x, 50);
    // A set, because each line contributes several vertices with the same x. Three guides leave
    // six values, a left and a right edge each: with x0 at 50, the first is centred at 63.5 and
    // gives 63 and 64, and the others follow 16 points apart.
    std::set<float> xs;
    for (ImVec2 p : widget_test::vertices(h(), c().border)) {
        xs.insert(p.x);
        EXPECT_GE(p.y, row.min.y);
        EXPECT_LE(p.y, row.max.y);
    }
    // Each 1-point line fills exactly the pixel column whose centre is 13.5, 29.5 and 45.5 points
    // right of x0.
    EXPECT_EQ(xs, (std::set<float>{63, 64, 79, 80, 95, 96}));
}

TEST_F(Tree, CountPillAndCutLabel) {
    std::string label = "Short";
    std::optional<std::string_view> count = "7";
    auto body = [&](Ui& ui) {
        TreeRow r;
        r.label = label;
        r.count = count;
        r.hint = "40001";
        r.icon_kind = RowIcon::LetterTile;
        r.icon = "T";
        show(ui, r);
    };
    h().frame(body);
    // The pill's fill is found by its colour, the text colour at 7 %.
    const auto pill = bounds(widget_test::vertices(h(), c().text.multiply(0.07f)));
    ASSERT_TRUE(pill);
    // The solid vertices of an anti-aliased fill lie half a point inside its edges.
    EXPECT_NEAR(pill->width(), 20 - 1, 0.1f) << "a one-character pill is 20 wide";
    EXPECT_NEAR(pill->height(), 16 - 1, 0.1f);
    EXPECT_NEAR(pill->min.x, 6 + 22 + 14 + 6 + 0.5f, 0.1f);
    EXPECT_TRUE(painted(h(), c().text_muted)) << "the hint shows after a short label";
    // A label longer than the row is cut with "…" before the hint, which follows it in the same job.
    label = std::string(400, 'W');
    count.reset();
    h().frame(body);
    EXPECT_FALSE(painted(h(), c().text_muted)) << "the hint is cut away first";
    const auto text = bounds(widget_test::vertices(h(), c().text));
    ASSERT_TRUE(text);
    // The cut label has to end by x 1268, with half a point of leeway for the glyph's edge.
    EXPECT_LE(text->max.x, 1280 - 8 - 4 + 0.5f);
}

TEST_F(Tree, RowsOutOfViewPaintNothing) {
    // Counts the rows that returned a link response. Just one frame is drawn, so the total is the
    // count for that frame.
    int links = 0;
    auto body = [&](Ui& ui) {
        // The expected 34 rests on rows exactly 24 apart: 33 of them fill 792 of the 800 points
        // and the 34th is cut off. Any spacing would let fewer fit.
        ui.set_spacing({0, 0});
        for (int i = 0; i < 100; ++i) {
            TreeRow r;
            r.label = "Row";
            r.link = "Open";
            r.more = true;
            const TreeRowResponse out = show(ui, r);
            links += out.link ? 1 : 0;
            EXPECT_TRUE(out.more) << "the button's result is given even off screen";
        }
    };
    h().frame(body);
    EXPECT_EQ(links, 34) << "800 points show 33 rows and part of one more";
}

TEST_F(Tree, DetailLineAndNothingMatches) {
    auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        detail_line(ui, {.text = "192.168.0.10:502", .suffix = "unit 1", .mono = true, .dim = false});
        ui.advance({0, 0});
        // "before" and "after" have no height, so their y marks where the layout stands on either
        // side of no_matches, and the difference is the height it takes.
        const Response before = ui.allocate({10, 0}, Sense::Hover, "before");
        no_matches(ui, "pump");
        ui.allocate({10, 0}, Sense::Hover, "after");
        (void)before;
    };
    h().frame(body);
    EXPECT_FLOAT_EQ(h().rect("before").min.y, 22) << "the detail line is 22 high";
    const GalleyRef text = fonts().layout(
        TextJob::simple("Nothing matches \u201cpump\u201d.", FontId::proportional(12), c().text_muted));
    EXPECT_FLOAT_EQ(h().rect("after").min.y - 22, text->size.y + 20);
    // Starts at y 22 to leave out the detail line, whose own text could otherwise count.
    const auto muted = bounds(vertices_in(h(), c().text_muted, Rect({0, 22}, {1280, 100})));
    ASSERT_TRUE(muted);
    EXPECT_GE(muted->min.x, 12 - 1);
    EXPECT_TRUE(painted(h(), c().text_secondary)) << "detail text not dim";
}

TEST_F(Tree, RailButtonStates) {
    chrome::RailItem item{.hint = "Ctrl+1", .icon = icons::folder, .name = "Explorer", .active = true, .dot = true};
    bool clicked = false;
    // Captures `item` by reference, so the changes made to it below show in the next frame.
    auto body = [&](Ui& ui) {
        clicked |= chrome::rail_button(ui, Rect::from_min_size({8, 100}, {32, 32}), item, true).clicked;
    };
    h().frame(body);
    // The button spans x 8 to 40 and y 100 to 132. The bar stands to its left at x 3 to 5, 18 high
    // and centred on the button's middle at y 116; the tolerance covers the inset of anti-aliased
    // vertices.
    const auto bar = bounds(widget_test::vertices(h(), c().accent));
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->min.x, 3, 0.6f);
    EXPECT_NEAR(bar->max.x, 5, 0.6f);
    EXPECT_NEAR(bar->min.y, 107, 0.6f);
    EXPECT_NEAR(bar->max.y, 125, 0.6f);
    const auto dot = bounds(widget_test::vertices(h(), c().bad));
    ASSERT_TRUE(dot);
    // The dot is centred 6 points right of and 7 above the button's centre (24, 116), that is at
    // (30, 109).
    EXPECT_NEAR(dot->centre().x, 24 + 6, 0.3f);
    EXPECT_NEAR(dot->centre().y, 116 - 7, 0.3f);
    item.active = false;
    item.dot = false;
    h().frame(body);
    EXPECT_FALSE(painted(h(), c().hover)) << "neither active nor hovered";
    EXPECT_TRUE(painted(h(), c().text_secondary));
    // The pointer stays on the button afterwards, which the hover fill and the tooltip below both
    // depend on.
    h().click({24, 116}, body);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(painted(h(), c().hover)) << "hover fill";
    EXPECT_FALSE(painted(h(), c().accent)) << "no bar when not active";
    // Resting on the button shows its name with the shortcut to its right.
    for (int i = 0; i < 40; ++i) {
        // Forty steps of 0.05 add up to 2 s of rest, with a frame drawn at each step so that the
        // tooltip's delay can run out.
        h().advance(0.05);
        h().frame(body);
    }
    EXPECT_EQ(h().ctx().tooltip_text(), "Explorer");
    ASSERT_TRUE(h().ctx().tooltip_rect());
    // The tooltip starts 16 points to the right of the button's right edge at 40.
    EXPECT_NEAR(h().ctx().tooltip_rect()->min.x, 40 + 16, 0.6f);
}

}  // namespace
