// The three view rows in the headless harness: the captioned rule's height, hairline, caption and
// one-row value cut with "…"; the hint line's colours, plain and warning; the notice line with and
// without a title.
#include "write_editor_fixture.hpp"

#include <opc_ui/views/rows.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using tessel_ui::testing::painted_in;

const Rect rows_screen({0, 0}, {1280, 800});

// The whole text is a single run in one colour, so a test can find the value on the screen by
// searching for that colour.
TextJob value_job(std::string_view text, tessel_ui::Colour colour) {
    return TextJob::single(text, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(12), colour));
}

TEST(ViewRows, ACaptionedRuleWithoutAValueKeepsItsRowAndCaption) {
    tessel_ui::testing::Harness h;
    const auto& c = h.ctx().colours();
    float after = 0;
    h.frame([&](Ui& ui) {
        // With item spacing left on, the cursor would move by the row's height plus the gap, and
        // the check for exactly 23 px below would fail.
        ui.set_spacing({0, 0});
        opc_ui::views::captioned_rule(ui, "Source", TextJob{}, c);
        after = ui.cursor().y;
    });
    const Rect row = h.rect("captioned-rule");
    EXPECT_EQ(row.height(), 23);
    EXPECT_EQ(after - row.min.y, 23) << "the next item starts below the row";
    EXPECT_EQ(opc_ui_test::squeezed(h.text_in(row)), "Source");
    // The band of 2 px either side of the top edge allows for how the line is aligned to pixels.
    // The next check begins 3 px down, so the two areas do not overlap.
    EXPECT_TRUE(painted_in(h, c.divider, Rect({row.min.x, row.min.y - 2}, {row.max.x, row.min.y + 2}))) << "the hairline on top";
    EXPECT_FALSE(painted_in(h, c.divider, Rect({row.min.x, row.min.y + 3}, row.max))) << "and nowhere else";
}

TEST(ViewRows, ALongValueIsCutToOneRowWithAnEllipsis) {
    tessel_ui::testing::Harness h({.display = {400, 300}});
    const auto& c = h.ctx().colours();
    // The value needs a colour that the caption does not use, or the check to the left of it would
    // find the caption.
    const tessel_ui::Colour own = c.good;
    std::string long_value;
    // Forty words are far more than a 400 px screen can show in one row, so the value has to be
    // cut.
    for (int i = 0; i < 40; ++i) long_value += "segment" + std::to_string(i) + " ";
    h.frame([&](Ui& ui) { opc_ui::views::captioned_rule(ui, "Value", value_job(long_value, own), c); });
    const Rect row = h.rect("captioned-rule");
    // The area reaches 40 px below the row, so a value that wrapped would show up as a second
    // line.
    const auto lines = h.text_lines_in(Rect(row.min, {row.max.x, row.max.y + 40}));
    ASSERT_EQ(lines.size(), 1u) << "one row, nothing wrapped below it";
    const std::string read = opc_ui_test::squeezed(lines[0]);
    EXPECT_TRUE(read.starts_with("Valuesegment0segment1")) << read;
    EXPECT_TRUE(read.ends_with("\u2026")) << read;
    // The value's column starts 124 px from the row's left edge. Its colour must appear from there
    // on and nowhere in the 123 px before it.
    EXPECT_TRUE(painted_in(h, own, Rect({row.min.x + 124, row.min.y}, row.max))) << "the value keeps its own colour";
    EXPECT_FALSE(painted_in(h, own, Rect(row.min, {row.min.x + 123, row.max.y}))) << "the value starts at 124 px";
}

struct HintRow {
    const char* name;
    bool warning;
};

class Hints : public testing::TestWithParam<HintRow> {};

TEST_P(Hints, PlainAndMonoColours) {
    tessel_ui::testing::Harness h;
    const auto& c = h.ctx().colours();
    const bool warning = GetParam().warning;
    // The flag of a segment marks it as mono, which gives it a colour of its own in a plain hint.
    const std::vector<opc_ui::views::HintSegment> segments{{"Double-click ", false}, {"ns=2;i=7", true}, {" to open", false}};
    h.frame([&](Ui& ui) { opc_ui::views::hint_line(ui, tessel_ui::icons::info, segments, warning, c); });
    const Rect row = h.rect("hint-line");
    EXPECT_EQ(opc_ui_test::squeezed(h.text_in(row)), "Double-clickns=2;i=7toopen");
    // The icon and text areas are measured from the row's corner and leave a gap of 6 px, so the
    // colour of one cannot satisfy the check of the other.
    const Rect icon({row.min.x + 12, row.min.y + 6}, {row.min.x + 24, row.min.y + 20});
    const Rect text({row.min.x + 30, row.min.y}, row.max);
    // A warning paints icon, plain text and mono text in one colour, so neither of the two plain
    // colours may remain anywhere in the row. A plain hint uses both of them and must not contain
    // the warning colour.
    if (warning) {
        EXPECT_TRUE(painted_in(h, c.bad, icon));
        EXPECT_TRUE(painted_in(h, c.bad, text));
        EXPECT_FALSE(painted_in(h, c.text_muted, row));
        EXPECT_FALSE(painted_in(h, c.text_secondary, row));
    } else {
        EXPECT_TRUE(painted_in(h, c.text_muted, icon));
        EXPECT_TRUE(painted_in(h, c.text_muted, text));
        EXPECT_TRUE(painted_in(h, c.text_secondary, text)) << "the mono segment";
        EXPECT_FALSE(painted_in(h, c.bad, row));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, Hints, testing::Values(HintRow{"plain", false}, HintRow{"warning", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewRows, AHintWithoutSegmentsIsItsFramedIcon) {
    tessel_ui::testing::Harness h;
    const auto& c = h.ctx().colours();
    h.frame([&](Ui& ui) { opc_ui::views::hint_line(ui, tessel_ui::icons::info, {}, false, c); });
    const Rect row = h.rect("hint-line");
    // 24 px in total: 6 above the icon, 14 for it and 4 below. Without text the icon alone keeps
    // the row open.
    EXPECT_EQ(row.height(), 6 + 14 + 4);
    EXPECT_TRUE(painted_in(h, c.text_muted, Rect({row.min.x + 12, row.min.y + 6}, {row.min.x + 24, row.min.y + 20})));
}

TEST(ViewRows, ANoticeWithoutATitleStartsItsDetailRightAfterTheIcon) {
    // The same checks run for an empty and a given title, so the text must start at the same x in
    // both. An empty title may not leave a gap before the detail.
    for (const std::string_view title : {std::string_view(""), std::string_view("Partial")}) {
        tessel_ui::testing::Harness h;
        const auto& c = h.ctx().colours();
        h.frame([&](Ui& ui) { opc_ui::views::notice_line(ui, 1, c.warn, title, "Gaps in the samples", c); });
        const Rect text = h.rect("icon-label-text");
        EXPECT_EQ(text.min.x, 14 + 8) << "the 14 px icon cell, then 8 px";
        EXPECT_EQ(opc_ui_test::squeezed(h.text_in(text)), std::string(title) + "Gapsinthesamples");
        // The icon is looked for from x = 0 to 14 at the height of the text.
        EXPECT_TRUE(painted_in(h, c.warn, Rect({0, text.min.y}, {14, text.max.y}))) << "the icon in its colour";
        // The first letters: the detail's own colour when there is no title, else the title's.
        const Rect start({text.min.x, text.min.y}, {text.min.x + 6, text.max.y});
        // Both sides are booleans, so each pass demands one colour and forbids the other: with no
        // title the first 6 px show text_secondary and not text, and with "Partial" the reverse.
        EXPECT_EQ(painted_in(h, c.text_secondary, start), title.empty()) << title;
        EXPECT_EQ(painted_in(h, c.text, start), !title.empty()) << title;
    }
}

}  // namespace
