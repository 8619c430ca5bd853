// The form blocks the connection dialogs are laid out with, through harness frames: the hint
// paragraph (its height, glyph place, markup and colours in both themes), the subheading, the two
// columns, and the field rows with their problem lines and edit reports.
#include "widget_support.hpp"

#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/field_rows.hpp>
#include <tessel_ui/form/heading.hpp>
#include <tessel_ui/form/hint.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using widget_test::bounds;
using widget_test::painted;
using widget_test::vertices;
using widget_test::vertices_in;

// Blocks are drawn by settle() or a local body closure into a region at (20, 30), and the rects
// they return or allocate are compared with sums of line heights and gaps. Colours tell the parts
// apart: muted for hints and notes, secondary for code and headings, the bad colour for problems.
// Text is read back without spaces, with a glyph as the leading character of its line. Closures
// run on more than one frame, so they assign their results and never add to them.
constexpr float line = 1.45f * 11;  // a hint line
// A line is 1.45 times the font size: 17.4 points for the 12 point label, and 15.95 for the 11
// point hint above.
constexpr float label_line = 1.45f * 12;

// Draws `body` twice (the second frame settles the fonts) inside a region `width` wide at (20, 30).
void settle(Harness& h, float width, const std::function<void(Ui&)>& body) {
    // The fixed corner is where the 20 and 30 in the expected positions come from. The height of
    // 900 leaves the blocks room to grow downwards.
    const auto frame = [&](Ui& ui) { ui.child(Rect::from_min_size({20, 30}, {width, 900}), body); };
    h.frame(frame);
    h.frame(frame);
}

class FormHint : public widget_test::RestingHarness {};

TEST_F(FormHint, EmptyTextTakesNoHeightYetShowsTheGlyph) {
    Response box;
    // The box keeps the full width offered but has no height, so a caller can leave the text empty
    // without moving what follows.
    settle(h(), 300, [&](Ui& ui) { box = form::hint(ui, icons::info, ""); });
    EXPECT_EQ(box.rect.height(), 0);
    EXPECT_EQ(box.rect.width(), 300);
    // Searches the whole frame, because the returned box has no height and the glyph reaches
    // outside it.
    const auto glyph = bounds(vertices(h(), c().text_muted));
    ASSERT_TRUE(glyph) << "the glyph is drawn in the muted colour";
    // Hint text would start 17 points in, so ink that ends before that can be the glyph alone.
    EXPECT_LT(glyph->max.x, 20 + 17) << "and nothing but the glyph";
    EXPECT_NEAR(glyph->centre().x, 20 + 6, 1.5f);
}

TEST_F(FormHint, CodeSpansLoseTheirBackticksAndTakeTheCodeColour) {
    Response box;
    settle(h(), 400, [&](Ui& ui) { box = form::hint(ui, icons::info, "Set `ns=2;s=Tank` first"); });
    EXPECT_NEAR(box.rect.height(), line, 0.01f);
    // Starts 15 points in to leave the glyph out, and reaches a point beyond the other edges so
    // border glyphs count.
    EXPECT_EQ(h().text_in(Rect({box.rect.min.x + 15, box.rect.min.y - 1}, ImVec2(box.rect.max.x + 1, box.rect.max.y + 1))), "Setns=2;s=Tankfirst");
    EXPECT_FALSE(vertices_in(h(), c().text_secondary, box.rect).empty()) << "code in the code colour";
    EXPECT_FALSE(vertices_in(h(), c().text_muted, box.rect).empty()) << "the rest muted";
}

TEST_F(FormHint, AGivenColourTintsGlyphAndTextButNotCode) {
    Response box;
    settle(h(), 400, [&](Ui& ui) { box = form::hint(ui, icons::alert_circle, "Bad `port`", c().bad); });
    // One bounding box covers all tinted ink. Its left edge before 32 needs the glyph and its
    // right edge past 37 needs the text, so neither could pass for both.
    const auto tinted = bounds(vertices_in(h(), c().bad, box.rect.expand(8)));
    ASSERT_TRUE(tinted);
    EXPECT_LT(tinted->min.x, 20 + 12) << "the glyph is tinted";
    EXPECT_GT(tinted->max.x, 20 + 17) << "the text is tinted";
    EXPECT_TRUE(vertices_in(h(), c().text_muted, box.rect.expand(8)).empty());
    EXPECT_FALSE(vertices_in(h(), c().text_secondary, box.rect).empty()) << "code keeps the code colour";
}

TEST_F(FormHint, WrapsShortOfTheWidthAndPlacesTheGlyphAsAsked) {
    const std::string text = "The server closes a session nobody uses after this time; keep it above the publishing interval.";
    struct Case {
        form::GlyphPlace place;
        bool on_first_line;
    };
    for (const Case& k : {Case{form::GlyphPlace::FirstLine, true}, Case{form::GlyphPlace::Middle, false}}) {
        Response box;
        settle(h(), 180, [&](Ui& ui) { box = form::hint(ui, icons::info, text, std::nullopt, k.place); });
        const auto rows = h().text_lines_in(Rect({box.rect.min.x + 15, box.rect.min.y - 1}, ImVec2(box.rect.max.x + 1, box.rect.max.y + 1)));
        // With one line the two placements nearly coincide, 7.5 against 7.98 from the top. Three
        // lines are 47.85 high with the middle at 23.9, well beyond the 1.5 tolerance.
        ASSERT_GE(rows.size(), 3u);
        EXPECT_NEAR(box.rect.height(), line * float(rows.size()), 0.01f);
        // Glyph and text share the muted colour, so they are told apart by position: the glyph in
        // the first 14 points, the text from 15 on.
        const auto glyph = bounds(vertices_in(h(), c().text_muted, Rect(box.rect.min, {box.rect.min.x + 14, box.rect.max.y})));
        ASSERT_TRUE(glyph);
        const float expected = k.on_first_line ? box.rect.min.y + 7.5f : box.rect.centre().y;
        EXPECT_NEAR(glyph->centre().y, expected, 1.5f) << int(k.on_first_line);
        const auto text_ink = bounds(vertices_in(h(), c().text_muted, Rect({box.rect.min.x + 15, box.rect.min.y}, box.rect.max)));
        ASSERT_TRUE(text_ink);
        EXPECT_LE(text_ink->max.x, box.rect.max.x + 0.5f);
    }
}

TEST(FormHintThemes, DefaultAndCodeColoursFollowTheTheme) {
    for (const bool dark : {true, false}) {
        // The theme is set when the harness is built, so each pass makes its own instead of using
        // a fixture.
        Harness h({.dark = dark});
        const theme::Colours& c = dark ? theme::DARK : theme::LIGHT;
        settle(h, 400, [&](Ui& ui) { form::hint(ui, icons::info, "Plain and `code`"); });
        EXPECT_TRUE(painted(h, c.text_muted)) << dark;
        EXPECT_TRUE(painted(h, c.text_secondary)) << dark;
        const theme::Colours& other = dark ? theme::LIGHT : theme::DARK;
        // The other theme's muted colour must be absent; a colour fixed in the hint would show up
        // here in one of the two passes.
        EXPECT_FALSE(painted(h, other.text_muted)) << dark;
    }
}

class FormLayout : public widget_test::RestingHarness {
protected:
    // Width of the text on one unwrapped line in the given font, used to predict where a following
    // piece starts.
    static float width_of(std::string_view text, FontId font) { return fonts().layout(TextJob::simple(text, font, {}))->size.x; }
};

TEST_F(FormLayout, SubheadingWithAndWithoutANote) {
    Rect after;
    settle(h(), 500, [&](Ui& ui) {
        // Zero vertical spacing keeps the layout from adding its own gap, so the marker's position
        // shows just what the subheading used.
        ui.set_spacing({8, 0});
        form::subheading(ui, "Devices");
        // A marker item: its top edge is where the subheading let the next item begin.
        after = ui.allocate({10, 10}, Sense::Hover).rect;
    });
    EXPECT_NEAR(after.min.y, 30 + 8 + label_line, 0.01f) << "8 points above, one 12 point line";
    EXPECT_TRUE(vertices(h(), c().text_muted).empty()) << "no note";
    EXPECT_TRUE(painted(h(), c().text_secondary));

    settle(h(), 500, [&](Ui& ui) {
        ui.set_spacing({8, 0});
        form::subheading(ui, "First device", "optional", {.before = 4, .after = -6});
        after = ui.allocate({10, 10}, Sense::Hover).rect;
    });
    // 30 + 4 + 17.4 - 6 = 45.4. A negative `after` pulls the next item up into the heading's line.
    EXPECT_NEAR(after.min.y, 30 + 4 + label_line - 6, 0.01f) << "the spacing the caller asked for";
    const auto title = bounds(vertices(h(), c().text_secondary));
    const auto note = bounds(vertices(h(), c().text_muted));
    ASSERT_TRUE(title && note);
    EXPECT_NEAR(title->centre().y, note->centre().y, 1.5f) << "one line";
    // The note starts 6 points after the title, whose width has to be measured in the semibold
    // font it is drawn with.
    const float note_left = 20 + width_of("First device", theme::semibold(12)) + 6;
    EXPECT_NEAR(note->min.x, note_left, 1.5f);
    EXPECT_EQ(h().text_lines_in(Rect({0, 0}, {600, 100})), std::vector<std::string>{"Firstdeviceoptional"});
}

TEST_F(FormLayout, TwoColumnsSplitTheWidthAndTheNextRowStartsUnderTheTallerOne) {
    struct Case {
        float width;
        std::optional<float> right;
        float left_width;
        float right_width;
    };
    // An even split is (300 - 14) / 2 = 143. At 301 the half is 143.5 and is cut to 143, which
    // leaves a point unused at the right. A fixed right column of 140 leaves 500 - 140 - 14 = 346
    // for the left.
    for (const Case& k : {Case{300, std::nullopt, 143, 143}, Case{301, std::nullopt, 143, 143},
                          Case{500, 140.0f, 346, 140}}) {
        Rect left, right, next;
        settle(h(), k.width, [&](Ui& ui) {
            ui.set_spacing({0, 4});
            form::two_columns(
                ui, "cols", [&](Ui& col) { left = col.allocate({col.available_width(), 30}, Sense::Hover).rect; },
                [&](Ui& col) {
                    // The right column holds 30 + 4 + 50 = 84 points against 30 on the left, so a
                    // next row placed after the left column would be caught.
                    right = col.allocate({col.available_width(), 30}, Sense::Hover).rect;
                    col.allocate({10, 50}, Sense::Hover);
                },
                k.right);
            next = ui.allocate({10, 10}, Sense::Hover).rect;
        });
        EXPECT_EQ(left.min.x, 20) << k.width;
        EXPECT_EQ(left.width(), k.left_width) << k.width;
        EXPECT_EQ(right.min.x, 20 + k.left_width + 14) << k.width;
        EXPECT_EQ(right.width(), k.right_width) << k.width;
        EXPECT_EQ(next.min.y, 30 + 30 + 4 + 50 + 4) << "below the taller right column and the page spacing";
    }
    Rect next;
    settle(h(), 300, [&](Ui& ui) {
        ui.set_spacing({0, 4});
        // The right column is an empty function here, so the block must not call it; the row below
        // follows the left column alone.
        form::two_columns(ui, "half", [](Ui& col) { col.allocate({10, 20}, Sense::Hover); }, {});
        next = ui.allocate({10, 10}, Sense::Hover).rect;
    });
    EXPECT_EQ(next.min.y, 30 + 20 + 4) << "an empty right column draws nothing";
    Rect right;
    settle(h(), 301, [&](Ui& ui) {
        // With whole_points off the split is (301 - 16) / 2 = 142.5 and stays unrounded. The left
        // column draws nothing but still keeps its width, so the right one starts at 178.5.
        form::two_columns(ui, "wide-gap", [](Ui&) {}, [&](Ui& col) { right = col.allocate({col.available_width(), 5}, Sense::Hover).rect; },
                          form::ColumnRule{.gap = 16, .whole_points = false});
    });
    EXPECT_EQ(right.width(), 142.5f) << "a gap of 16 and half points kept";
    EXPECT_EQ(right.min.x, 20 + 142.5f + 16);
    EXPECT_EQ(form::column_width(300), 143);
    // (10 - 14) / 2 would be -2, so the result is held at 0.
    EXPECT_EQ(form::column_width(10), 0) << "never negative";
}

class FormFields : public widget_test::RestingHarness {
protected:
    // The input of a field row: under the label line and its 6 point gap.
    static Rect input_rect(float top) { return Rect::from_min_size({20, top + label_line + 6}, {400, 32}); }
};

TEST_F(FormFields, ProblemReplacesTheHintAndAnEmptyHintShowsNothing) {
    struct Case {
        std::optional<std::string_view> problem;
        std::string_view hint;
        std::vector<std::string> lines;  // under the input
    };
    // A problem wins over the hint, the hint shows when there is no problem, and an empty hint
    // leaves no line and no glyph.
    const std::vector<Case> cases{
        {"Give the connection a name.", "Shown in the explorer", {std::string(icons::alert_circle) + "Givetheconnectionaname."}},
        {std::nullopt, "Shown in the explorer", {std::string(icons::info) + "Shownintheexplorer"}},
        {std::nullopt, "", {}},
    };
    for (const Case& k : cases) {
        std::string text = "PLC";
        Rect used;
        settle(h(), 400, [&](Ui& ui) {
            // The page spacing of 16 is unlike the row's own 6 point gaps, so the height below
            // fails if the row lets page spacing in between its parts.
            ui.set_spacing({0, 16});
            form::field_row(ui, "Name", {.text = text, .placeholder = "Line 3 PLC", .problem = k.problem}, k.hint);
            used = ui.min_rect();
        });
        const Rect input = input_rect(30);
        // Reads everything below the input across the whole width, so a hint drawn in addition to
        // the problem would also appear and break the match.
        EXPECT_EQ(h().text_lines_in(Rect({0, input.max.y + 1}, {600, 900})), k.lines) << k.hint;
        // With a line underneath, the row is 17.4 + 6 + 32 + 6 + 15.95 = 77.35 high; without one
        // it ends at the input, at 55.4, and keeps no empty gap.
        const float under = k.lines.empty() ? 0 : 6 + line;
        EXPECT_NEAR(used.height(), label_line + 6 + 32 + under, 1.0f / 32) << k.hint;
        EXPECT_EQ(!vertices_in(h(), c().bad, input.expand(1)).empty(), k.problem.has_value()) << "the invalid frame";
        if (k.problem) {
            EXPECT_FALSE(vertices_in(h(), c().bad, Rect({0, input.max.y}, {600, 900})).empty());
        }
    }
}

TEST_F(FormFields, ARowReportsAnEditOnlyInTheFrameTheTextChanged) {
    std::string text;
    bool changed = false;
    const auto body = [&](Ui& ui) {
        ui.child(Rect::from_min_size({20, 30}, {400, 900}),
                 [&](Ui& r) { changed = form::field_row(r, "Session timeout (s)", {.text = text, .placeholder = "60"}, ""); });
    };
    // The position is computed from the layout constants, not looked up by name, so no earlier
    // frame is needed. The click gives the input the focus that the typing relies on.
    h().click(input_rect(30).centre(), body);
    EXPECT_FALSE(changed) << "a click alone changes nothing";
    h().type_text("90");
    // The typed text reaches the input in this frame, which both writes it into the caller's
    // string and reports the change.
    h().frame(body);
    EXPECT_TRUE(changed);
    EXPECT_EQ(text, "90");
    h().frame(body);
    EXPECT_FALSE(changed) << "a frame without typing";
}

TEST_F(FormFields, PairRowShowsOneProblemAndMarksBothInputs) {
    std::string keep_alive = "0", lifetime = "1";
    form::PairEdits edits;
    Rect used;
    settle(h(), 400, [&](Ui& ui) {
        ui.set_spacing({0, 16});
        // Both inputs have a problem, yet just the first one's text is shown. The list with a
        // single line below rules out the second problem and the hint.
        edits = form::field_pair_row(ui, "Keep-alive / lifetime count",
                                     {.text = keep_alive, .placeholder = "10", .problem = "Keep-alive must be at least 1."},
                                     {.text = lifetime, .placeholder = "30", .problem = "Lifetime at least 3 x keep-alive."},
                                     "Lifetime at least 3 × keep-alive");
        used = ui.min_rect();
    });
    const Rect row = input_rect(30);
    // Both inputs share what the 8 point gap leaves: (400 - 8) / 2 = 196. The first one gets 400 -
    // 196 - 8, the same width.
    const float second_width = form::pair_second_width(400);
    EXPECT_EQ(second_width, 196);
    const Rect first_input(row.min, {row.max.x - second_width - 8, row.max.y});
    const Rect second_input({row.max.x - second_width, row.min.y}, row.max);
    // Each input carries its own invalid frame even though a single problem line is shown, so the
    // second stays marked while its text is held back.
    EXPECT_FALSE(vertices_in(h(), c().bad, first_input.expand(1)).empty());
    EXPECT_FALSE(vertices_in(h(), c().bad, second_input.expand(1)).empty());
    EXPECT_EQ(h().text_lines_in(Rect({0, row.max.y + 1}, {600, 900})), std::vector<std::string>{std::string(icons::alert_circle) + "Keep-alivemustbeatleast1."});
    EXPECT_NEAR(used.height(), label_line + 6 + 32 + 6 + line, 1.0f / 32);
    EXPECT_FALSE(edits.first || edits.second);
}

TEST_F(FormFields, PairRowFallsBackToTheSecondProblemThenTheHint) {
    struct Case {
        std::optional<std::string_view> second_problem;
        std::string line;
    };
    // The order is first problem, second problem, hint. The first input has none here, so the line
    // depends on the second alone.
    for (const Case& k : {Case{"Longest pause under the first.", std::string(icons::alert_circle) + "Longestpauseunderthefirst."},
                          Case{std::nullopt, std::string(icons::info) + "Doublesfromthefirstpausetothelongest"}}) {
        std::string first = "1", second = "60";
        settle(h(), 400, [&](Ui& ui) {
            form::field_pair_row(ui, "Reconnect pause, first / longest (s)", {.text = first, .placeholder = "1"},
                                 {.text = second, .placeholder = "60", .problem = k.second_problem},
                                 "Doubles from the first pause to the longest");
        });
        EXPECT_EQ(h().text_lines_in(Rect({0, input_rect(30).max.y + 1}, {600, 900})), std::vector<std::string>{k.line});
    }
}

TEST_F(FormFields, PairRowReportsEachInputsEdit) {
    std::string first, second;
    form::PairEdits edits;
    const auto body = [&](Ui& ui) {
        ui.child(Rect::from_min_size({20, 30}, {400, 900}), [&](Ui& r) {
            edits = form::field_pair_row(r, "Keep-alive / lifetime count", {.text = first, .placeholder = "10"},
                                         {.text = second, .placeholder = "30"}, "");
        });
    };
    const Rect row = input_rect(30);
    // 20 points in from the right end lies well inside the second input, which takes the last 196
    // points of the row.
    h().click({row.max.x - 20, row.centre().y}, body);
    h().type_text("30");
    h().frame(body);
    // Edits are reported per input, so typing in the second leaves the first one's flag and string
    // untouched.
    EXPECT_FALSE(edits.first);
    EXPECT_TRUE(edits.second);
    EXPECT_EQ(second, "30");
    EXPECT_EQ(first, "");
}

}  // namespace
