#include "frame/side/list_row.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex::frame;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;

TEST(ListRowSecondLine, PlacesChipSubtitleSeparatorAndExtra) {
    // Chip, subtitle and extra: the chip at x0 + 36, the subtitle 14 further, then " · " and the extra.
    SecondLine line = second_line(0, 300, true, 50, true, true, 9);
    EXPECT_EQ(line.chip_x, 36.0f);
    EXPECT_FLOAT_EQ(line.subtitle_x, 50);
    EXPECT_FLOAT_EQ(line.subtitle_wrap, 288 - 50);
    EXPECT_EQ(line.separator_x, 100.0f);
    EXPECT_EQ(line.extra_x, 109.0f);
    EXPECT_FLOAT_EQ(line.extra_wrap, 288 - 109);

    // An empty subtitle puts the extra at the start, without the separator.
    line = second_line(0, 300, false, 0, false, true, 9);
    EXPECT_FALSE(line.chip_x);
    EXPECT_FALSE(line.separator_x);
    EXPECT_EQ(line.extra_x, 36.0f);

    // No extra: nothing after the subtitle, not even the separator.
    line = second_line(0, 300, false, 50, true, false, 9);
    EXPECT_FALSE(line.separator_x);
    EXPECT_FALSE(line.extra_x);

    // A subtitle wider than its room is cut there, and the separator follows the cut.
    line = second_line(0, 300, false, 400, true, true, 9);
    EXPECT_FLOAT_EQ(line.subtitle_wrap, 288 - 36);
    EXPECT_EQ(line.separator_x, 288.0f);
    EXPECT_FLOAT_EQ(line.extra_wrap, 0);

    // A very narrow list: zero wrap widths, never negative ones.
    line = second_line(0, 40, true, 30, true, true, 9);
    EXPECT_FLOAT_EQ(line.subtitle_wrap, 0);
    EXPECT_FLOAT_EQ(line.extra_wrap, 0);
}

TEST(ListRow, IsFullWidthAndReportsClicks) {
    Harness h({{360, 400}});
    ListRow row;
    row.glyph = tessel_ui::icons::alert_triangle;
    row.title = "Connection failed";
    row.subtitle = "Line A";
    row.extra = "timeout";
    row.glyph_colour = tessel_ui::theme::DARK.warn;
    int clicks = 0;
    auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        if (list_row(ui, row).clicked) ++clicks;
        ListRow second = row;
        second.title = "Second";
        list_row(ui, second);
    };
    h.frame(body);
    const auto rect = h.rect("list-row:Connection failed");
    EXPECT_FLOAT_EQ(rect.width(), 360);
    EXPECT_FLOAT_EQ(rect.height(), list_row_height);
    EXPECT_FLOAT_EQ(h.rect("list-row:Second").min.y, rect.max.y);
    h.click(rect.centre(), body);
    EXPECT_EQ(clicks, 1);
}

TEST(ListRow, TextsTooLongForTheRowAreCutOnTheirOwnLine) {
    Harness h({{220, 200}});
    ListRow row;
    row.glyph = tessel_ui::icons::circle_dot;
    row.title = "simulator-client-20260313-091500-readings";
    row.mono_title = true;
    row.subtitle = "Simulator over TCP · Mar 13, 09:15 · 1 reads · 7 B";
    h.frame([&](Ui& ui) { list_row(ui, row); });
    const auto lines = h.text_lines_in(h.rect("list-row:simulator-client-20260313-091500-readings"));
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].ends_with("…")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("SimulatoroverTCP")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("…")) << lines[1];
    EXPECT_TRUE(h.text_lines_in({{0, list_row_height}, {220, 200}}).empty()) << "nothing runs on below the row";
}

}  // namespace
