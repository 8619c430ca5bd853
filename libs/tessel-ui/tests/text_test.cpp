// Text layout with the real fonts' metrics (the harness builds the atlas).
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using tessel_ui::FontId;
using tessel_ui::Galley;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
namespace theme = tessel_ui::theme;

// All tests of the suite share one harness, set up once, and with it one set of fonts and their
// cached layouts. A test must therefore not count on an empty cache.
class TextLayout : public testing::Test {
protected:
    static void SetUpTestSuite() {
        harness = new tessel_ui::testing::Harness();
        harness->frame([](tessel_ui::Ui&) {});
    }
    static void TearDownTestSuite() {
        delete harness;
        harness = nullptr;
    }
    tessel_ui::Fonts& fonts() { return harness->ctx().fonts(); }
    // Each byte is taken as a character, so this holds for ASCII only; wider characters have to be
    // measured through advance with their code point.
    float width_of(std::string_view s, FontId font = FontId::proportional(13)) {
        float w = 0;
        for (char c : s) w += fonts().advance(font, char32_t(c));
        return w;
    }
    Galley lay(const TextJob& job) { return tessel_ui::layout(fonts(), job); }

    static tessel_ui::testing::Harness* harness;
};
tessel_ui::testing::Harness* TextLayout::harness = nullptr;

const TextFormat body = TextFormat::simple(FontId::proportional(13), theme::DARK.text);

TEST_F(TextLayout, OneLineIsTheSumOfAdvancesAndOneRowHigh) {
    const Galley g = lay(TextJob::single("Holding registers", body));
    ASSERT_EQ(g.rows.size(), 1u);
    // The plain sum of advances is the expected width, so kerning between letters would fail this.
    EXPECT_FLOAT_EQ(g.size.x, width_of("Holding registers"));
    EXPECT_FLOAT_EQ(g.size.y, fonts().metrics(body.font).row_height);
    EXPECT_EQ(g.row_text(0), "Holding registers");
    EXPECT_FALSE(g.elided);
}

TEST_F(TextLayout, WrapsAfterWhiteSpaceAndHangsTheSpace) {
    TextJob job = TextJob::single("alpha beta gamma", body);
    // One point of slack keeps rounding in the sum from pushing "beta" to the next row. The space
    // after it stays in the text of the first row even though the row's width leaves it out.
    job.wrap.max_width = width_of("alpha beta") + 1;
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.row_text(0), "alpha beta ");
    EXPECT_EQ(g.row_text(1), "gamma");
    // The space at the break does not count towards the row's width.
    EXPECT_FLOAT_EQ(g.rows[0].width, width_of("alpha beta"));
    EXPECT_FLOAT_EQ(g.rows[1].top, g.rows[0].height);
    EXPECT_LE(g.size.x, job.wrap.max_width);
}

TEST_F(TextLayout, AWordWiderThanTheRowBreaksAnywhere) {
    TextJob job = TextJob::single("0123456789abcdef", TextFormat::simple(FontId::monospace(12), theme::DARK.text));
    const float digit = fonts().advance(FontId::monospace(12), U'0');
    // Room for six and a half characters of equal width: six fit and the seventh does not, so the
    // 16 characters split into 6, 6 and 4.
    job.wrap.max_width = digit * 6.5f;
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.row_text(0), "012345");
    EXPECT_EQ(g.row_text(1), "6789ab");
    EXPECT_EQ(g.row_text(2), "cdef");
}

TEST_F(TextLayout, BreakAnywhereFillsRowsAcrossWords) {
    TextJob job = TextJob::single("ab cdefgh", TextFormat::simple(FontId::monospace(12), theme::DARK.text));
    // Five characters fit, so the first row takes "ab cd". Without break_anywhere it would end
    // after the space, as in the wrapping test above.
    job.wrap.max_width = fonts().advance(FontId::monospace(12), U'a') * 5.5f;
    job.wrap.break_anywhere = true;
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.row_text(0), "ab cd");
    EXPECT_EQ(g.row_text(1), "efgh");
}

TEST_F(TextLayout, ElidesTheLastRowWithAnEllipsisWithinTheWidth) {
    TextJob job = TextJob::single("opc.tcp://plant-floor.example:4840/water", body);
    job.wrap.max_width = 120;
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_TRUE(g.elided);
    const std::string row = g.row_text(0);
    EXPECT_TRUE(row.ends_with("…")) << row;
    EXPECT_TRUE(row.starts_with("opc.tcp://")) << row;
    EXPECT_LE(g.size.x, 120.0f);
    // As much text as fits: one more character would not.
    const std::string kept = row.substr(0, row.size() - std::string("…").size());
    const float ellipsis = fonts().advance(body.font, U'…');
    // The text is ASCII, so the byte count of what was kept is also the index of the first
    // character left out.
    const char next = job.text[kept.size()];
    EXPECT_GT(width_of(kept) + fonts().advance(body.font, char32_t(next)) + ellipsis, 120.0f);

    // Text that fits is not touched.
    job.text = "opc.tcp";
    // Sections are byte ranges into the text. The one made by single still ends where the longer
    // text did, so it has to follow the change.
    job.sections[0].end = job.text.size();
    EXPECT_EQ(lay(job).row_text(0), "opc.tcp");
    EXPECT_FALSE(lay(job).elided);
}

TEST_F(TextLayout, MaxRowsCutsAtALineBreakToo) {
    TextJob job = TextJob::single("first line\nsecond line\nthird", body);
    // No width is set here, so it is the row limit alone that cuts. The ellipsis goes after the
    // last row kept, in place of the line break and the third line.
    job.wrap.max_rows = 2;
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.row_text(0), "first line");
    EXPECT_EQ(g.row_text(1), "second line…");
    EXPECT_TRUE(g.elided);
}

TEST_F(TextLayout, MixedRunsKeepTheirFontsColoursAndGaps) {
    // A value row: key in code_key, ":" in punctuation, 6 points, the value.
    const FontId mono = FontId::monospace(12.5f);
    // The second argument of append is the gap before the piece. It moves the x of the run and
    // belongs to no run's text: the value starts 6 points after the colon.
    TextJob job;
    job.append("round_trip", 0, TextFormat::simple(mono, theme::DARK.code_key));
    job.append(":", 0, TextFormat::simple(mono, theme::DARK.code_punctuation));
    job.append("12 ms", 6, TextFormat::simple(FontId::proportional(12), theme::DARK.text));
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 1u);
    ASSERT_EQ(g.runs.size(), 3u);
    EXPECT_EQ(g.run_text(g.runs[0]), "round_trip");
    EXPECT_EQ(g.run_text(g.runs[2]), "12 ms");
    EXPECT_EQ(g.runs[1].section, 1u);
    EXPECT_FLOAT_EQ(g.runs[1].x, width_of("round_trip", mono));
    EXPECT_FLOAT_EQ(g.runs[2].x, width_of("round_trip:", mono) + 6);
    EXPECT_EQ(g.formats[0].colour, theme::DARK.code_key);
    // The row is as high as its tallest font; the baselines line up.
    EXPECT_FLOAT_EQ(g.rows[0].height,
                    std::max(fonts().metrics(mono).row_height, fonts().metrics(FontId::proportional(12)).row_height));
    // Height and ascent are each taken as the largest on their own, because the tallest font need
    // not be the one that reaches highest above the baseline.
    EXPECT_FLOAT_EQ(g.rows[0].baseline,
                    std::max(fonts().metrics(mono).ascent, fonts().metrics(FontId::proportional(12)).ascent));
}

TEST_F(TextLayout, AnIconInsideATextRun) {
    // The icon is written as its three UTF-8 bytes. One section in the body font covers icon and
    // word, so the glyph must be found through that font, with no change of font in the job.
    const std::string text = std::string("\xee\x81\xac") + " Saved";  // U+E06C, check
    const Galley g = lay(TextJob::single(text, body));
    EXPECT_EQ(g.row_text(0), text);
    EXPECT_TRUE(fonts().has_glyph(body.font, 0xE06C));
    // width_of would measure the icon's three bytes as three characters, so its advance is asked
    // for by code point.
    EXPECT_FLOAT_EQ(g.size.x, fonts().advance(body.font, 0xE06C) + width_of(" Saved"));
}

TEST_F(TextLayout, LineBreaksAndEmptyRows) {
    // Three line feeds make four rows: here the closing line feed does open an empty row, unlike
    // in TextLines, where it opens no line. Only a row that a line feed ended has
    // ends_with_newline set.
    const Galley g = lay(TextJob::single("a\n\nb\n", body));
    ASSERT_EQ(g.rows.size(), 4u);
    EXPECT_EQ(g.row_text(1), "");
    EXPECT_EQ(g.row_text(3), "");
    const float row = fonts().metrics(body.font).row_height;
    EXPECT_FLOAT_EQ(g.size.y, 4 * row);
    EXPECT_TRUE(g.rows[0].ends_with_newline);
    EXPECT_FALSE(g.rows[3].ends_with_newline);
    // An empty job is one empty row.
    const Galley empty = lay(TextJob::single("", body));
    ASSERT_EQ(empty.rows.size(), 1u);
    EXPECT_FLOAT_EQ(empty.size.y, row);
    EXPECT_FLOAT_EQ(empty.size.x, 0);
}

TEST_F(TextLayout, CentredRowsWithinTheGalley) {
    TextJob job = TextJob::single("a long first row\nshort", body);
    job.halign = tessel_ui::HAlign::Center;
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_FLOAT_EQ(g.rows[0].x, 0);
    // With no wrap width the galley is as wide as its widest row. That row starts at 0, and the
    // shorter one is moved by half of the difference.
    EXPECT_FLOAT_EQ(g.rows[1].x, (g.size.x - width_of("short")) / 2);
}

TEST_F(TextLayout, BadBytesAndBadSectionsNeverBreakTheLayout) {
    TextJob job;
    // The text is six bytes: "ok" and four that form no character. Each of the four becomes its
    // own U+FFFD, also the two that begin one sequence together.
    job.text = std::string("ok\xff\xc3", 4) + "\xe2\x82";  // a stray byte, two cut-off sequences
    job.sections.push_back({0, 0, 2, body});
    // The "k" lies in both sections yet appears once in the row, and the end of 100 is brought
    // back to the six bytes there are.
    job.sections.push_back({0, 1, 100, body});  // overlaps the first and runs past the end
    const Galley g = lay(job);
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.row_text(0), "ok\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    TextJob none;
    none.text = "no sections";
    // Text that no section covers is still laid out rather than dropped.
    EXPECT_EQ(lay(none).row_text(0), "no sections");
}

TEST_F(TextLayout, LayoutsAreSharedWithinAFrameAndDroppedWhenUnused) {
    const TextJob job = TextJob::single("cached", body);
    const auto a = fonts().layout(job);
    // Pointers are compared and not contents: the same address means that the kept galley was
    // handed out again.
    EXPECT_EQ(fonts().layout(job).get(), a.get());
    TextJob other = job;
    // The colour changes no measure, but a galley carries its formats, so jobs that differ in
    // colour alone must not share one.
    other.sections[0].format.colour = theme::DARK.bad;
    EXPECT_NE(fonts().layout(other).get(), a.get());
    fonts().begin_frame();  // used in the frame before: kept
    EXPECT_EQ(fonts().layout(job).get(), a.get());
    // The lookup just above counted as a use in its frame, so a single begin_frame would still
    // keep the layout. It takes a second one, with no lookup between them, to drop it.
    fonts().begin_frame();
    fonts().begin_frame();  // a frame without it: dropped
    EXPECT_NE(fonts().layout(job).get(), a.get());
}

TEST_F(TextLayout, FixedLineHeightCentresTheGlyphs) {
    const FontId small = FontId::proportional(12);
    TextJob job = TextJob::single("first\nsecond", TextFormat::simple(small, theme::DARK.text));
    auto [galley, offset] = tessel_ui::widgets::layout_with_line_height(fonts(), job, 17.4f);
    ASSERT_EQ(galley->rows.size(), 2u);
    EXPECT_FLOAT_EQ(galley->rows[0].height, 17.4f);
    EXPECT_FLOAT_EQ(galley->rows[1].height, 17.4f);
    EXPECT_FLOAT_EQ(galley->size.y, 34.8f);
    // The spare height is halved and rounded to a whole number: a row height of 15 would leave
    // 2.4, half of it 1.2, and so an offset of 1.
    EXPECT_FLOAT_EQ(offset, std::round((17.4f - fonts().metrics(small).row_height) / 2));
    // A line height below the font's row height gives no offset.
    auto [tight, none] = tessel_ui::widgets::layout_with_line_height(fonts(), job, 8);
    // The difference is negative here and would move the glyphs up, so the offset stops at 0,
    // while the rows still get the 8 points asked for.
    EXPECT_FLOAT_EQ(none, 0);
    EXPECT_FLOAT_EQ(tight->rows[0].height, 8);
}

}  // namespace
