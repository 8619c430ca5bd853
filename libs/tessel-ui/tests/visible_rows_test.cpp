// The row index of long lists and the list that draws only its visible rows; the height a value
// row is given without its layout against the height it takes when drawn.
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/visible_rows.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using widgets::RowHeights;

RowHeights heights_of(std::initializer_list<float> heights) {
    RowHeights rows;
    for (float h : heights) rows.push(h);
    return rows;
}

TEST(RowHeights, FindsTheRowsOverlappingASpan) {
    const RowHeights rows = heights_of({24, 36, 24, 24});  // tops 0, 24, 60, 84; total 108
    EXPECT_EQ(rows.total(), 108);
    EXPECT_EQ(rows.top(2), 60);
    EXPECT_EQ(rows.height(1), 36);
    struct Span {
        double from, to;
        std::pair<std::size_t, std::size_t> rows;
    };
    const std::vector<Span> cases{
        {0, 10, {0, 1}},      {0, 24, {0, 1}},     {23.5, 24.5, {0, 2}}, {24, 60, {1, 2}}, {30, 90, {1, 4}},
        {-50, -1, {0, 0}},    {-50, 1, {0, 1}},    {108, 200, {4, 4}},   {100, 200, {3, 4}},
        {50, 50, {0, 0}},     {60, 40, {0, 0}},    {-1e9, 1e9, {0, 4}},
    };
    for (const Span& s : cases) EXPECT_EQ(rows.overlapping(s.from, s.to), s.rows) << s.from << ".." << s.to;
    EXPECT_EQ(RowHeights{}.overlapping(0, 100), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(RowHeights, AMillionRowsKeepTheirTopsExact) {
    RowHeights rows;
    for (int i = 0; i < 1'000'000; ++i) rows.push(i % 3 == 0 ? 36.0f : 24.0f);
    EXPECT_EQ(rows.total(), 333'334.0 * 36 + 666'666.0 * 24);
    const double top = rows.top(999'999);
    EXPECT_EQ(rows.overlapping(top + 1, top + 2), (std::pair<std::size_t, std::size_t>{999'999, 1'000'000}));
    rows.clear();
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_EQ(rows.total(), 0);
}

// The height a value row is given from its one-line width is the height it takes when drawn, for
// texts that fit, texts that wrap, line breaks, carriage returns, bad UTF-8 and other scripts.
TEST(ValueRowHeight, MatchesTheDrawnRowAtEveryWidth) {
    Harness h;
    struct Text {
        std::string key, value;
    };
    const std::vector<Text> texts{
        {"id", "42"},
        {"name", "\"pump-7\""},
        {"", ""},
        {"note", "\"" + std::string(300, 'x') + "\""},
        {"words", "\"" + std::string("the quick brown fox jumps over the lazy dog ") + "again and again and again\""},
        {"lines", "\"one\ntwo\nthree\""},
        {"cr", "\"a\r\nb\""},
        {"bad", std::string("\"\xff\xfe\"")},
        {"\xc3\xbc" "ber", "\"\xe6\xb8\xa9\xe5\xba\xa6 \xd0\xb4\xd0\xb0\xd0\xb2\xd0\xbb\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5\""},
    };
    for (const float width : {90.0f, 240.0f, 420.0f, 1200.0f}) {
        for (const std::uint32_t depth : {0u, 3u}) {
            for (const Text& t : texts) {
                float given = 0, drawn = 0;
                h.frame([&](Ui& ui) {
                    ui.child(Rect({0, 0}, {width, 800}), [&](Ui& pane) {
                        const float line = widgets::value_row_line_width(pane.fonts(), t.key, t.value);
                        given = widgets::value_row_height(pane, depth, t.key, t.value, line);
                        drawn = widgets::value_row(pane, depth, t.key, t.value, pane.colours().text, std::nullopt).rect.height();
                    });
                });
                EXPECT_EQ(given, drawn) << t.key << " at " << width << ", depth " << depth;
            }
        }
    }
}

TEST(VisibleRows, DrawsTheRowsInViewAtTheirTops) {
    Harness h;
    RowHeights rows;
    for (int i = 0; i < 100'000; ++i) rows.push(i % 2 ? 30.0f : 20.0f);
    std::vector<std::pair<std::size_t, Rect>> drawn;
    float total = 0;
    h.frame([&](Ui& ui) {
        ui.set_spacing({0, 0});
        ui.add_space(100);
        const float top = ui.cursor().y;
        widgets::visible_rows(ui, rows, [&](Ui& cell, std::size_t i) { drawn.emplace_back(i, cell.max_rect()); });
        total = ui.cursor().y - top;
    });
    EXPECT_EQ(total, 100'000 / 2 * 50);
    ASSERT_FALSE(drawn.empty());
    // The window is 800 points high: rows from the list's top at 100 down to the bottom edge.
    EXPECT_EQ(drawn.front().first, 0u);
    EXPECT_EQ(drawn.front().second.min.y, 100);
    EXPECT_EQ(drawn.back().first, 27u);  // its top at 100 + 13 * 50 + 20 = 770
    EXPECT_EQ(drawn.back().second.min.y, 770);
    EXPECT_EQ(drawn.back().second.height(), 30);
    for (std::size_t k = 1; k < drawn.size(); ++k) EXPECT_EQ(drawn[k].second.min.y, drawn[k - 1].second.max.y);
}

}  // namespace
