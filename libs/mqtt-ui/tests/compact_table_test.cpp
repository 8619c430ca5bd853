// The detail panes' compact table: columns as wide as their widest cell within their cap, the first
// uncapped column filling what is left, marked rows and the row a click picks.
#include <mqtt_ui/views/compact_table.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mqtt_ui::views::TableColumn;
using mqtt_ui::views::TableRow;
using tessel_ui::FontId;
using tessel_ui::TextJob;

TEST(CompactTable, CapsWidensTheFillerAndReportsTheClickedRow) {
    tessel_ui::testing::Harness harness;
    // The number is the column's cap, and 0 means no cap, which makes "message" the filler.
    const std::vector<TableColumn> columns{{"seq", 40, true}, {"message", 0, false}, {"note", 60, false}};
    const auto cell = [](std::string_view text) { return TextJob::simple(text, FontId::monospace(12), tessel_ui::Colour::rgb(0xffffff)); };
    const std::vector<TableRow> rows{{cell("1"), cell("NDATA"), cell("a note far wider than sixty points")},
                                     {cell("255"), cell("DDATA pump"), cell("ok")}};
    auto& fonts = harness.ctx().fonts();
    const auto widths = mqtt_ui::views::compact_table_widths(fonts, columns, rows, 400);
    ASSERT_EQ(widths.size(), 3u);
    // The width of "seq" depends on the measured font, so only its cap is checked. "note" has a
    // cell far wider than 60 and lands exactly on the cap.
    EXPECT_LE(widths[0], 40);
    EXPECT_EQ(widths[2], 60) << "capped";
    // 24 is what the gaps take. If "seq" measured 30, the filler would get 400 - 24 - 30 - 60 =
    // 286.
    EXPECT_FLOAT_EQ(widths[1], 400 - 24 - widths[0] - widths[2]) << "the filler takes the rest";
    // At 50 the remainder is already negative, 50 - 24 - 60 = -34, so the lower limit decides.
    EXPECT_EQ(mqtt_ui::views::compact_table_widths(fonts, columns, rows, 50)[1], 40) << "never below 40";

    std::optional<std::size_t> clicked;
    std::vector<std::size_t> asked;
    const auto draw = [&](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect({0, 0}, {400, 300}), [&](tessel_ui::Ui& area) {
            // Only a frame that reports a click sets the result, so a later frame without one
            // cannot clear it.
            if (auto c = mqtt_ui::views::compact_table(area, columns, rows, [&](std::size_t i) { asked.push_back(i); return i == 1; }, true)) clicked = c;
        });
    };
    // The row has to be drawn once before its rectangle can be looked up and clicked.
    harness.frame(draw);
    ASSERT_TRUE(harness.item("table seq row 1"));
    harness.click(harness.rect("table seq row 1").centre(), draw);
    EXPECT_EQ(clicked, 1u);
    EXPECT_NE(std::find(asked.begin(), asked.end(), 1u), asked.end()) << "every row is asked whether it is marked";
}

}  // namespace
