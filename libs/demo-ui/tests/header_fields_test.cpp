// The demo decoder page's header field list, drawn in frames of the headless harness.
#include <halvex/demo/header_fields.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessel_ui::testing::painted_in;
using halvex::demo::HeaderField;
using tessel_ui::Rect;

// Without item spacing, the section header takes the first 30 points (flush: no gap, no line
// above), then a row of 24 points for each field.
Rect row_band(std::size_t i) {
    const float top = 30 + 24 * float(i);
    return Rect({0, top}, {1280, top + 24});
}

TEST(HeaderFields, TheHeaderSectionThenOneKeyValueRowPerFieldInOrder) {
    const std::vector<HeaderField> fields{
        {"MessageType", "MSG"}, {"ChunkType", "F (final)"}, {"MessageSize", "133"}, {"MessageSize", "133"}};
    for (const bool dark : {true, false}) {
        const tessel_ui::theme::Colours& c = dark ? tessel_ui::theme::DARK : tessel_ui::theme::LIGHT;
        tessel_ui::testing::Harness h({.dark = dark});
        const auto body = [&](tessel_ui::Ui& ui) {
            ui.set_spacing({0, 0});  // as in the decoder page's scroll area
            halvex::demo::header_fields(ui, fields);
        };
        h.frame(body);
        h.frame(body);
        const Rect header = h.rect("Header");
        EXPECT_EQ(header.min.y, 0);
        EXPECT_EQ(header.height(), 30);
        EXPECT_FALSE(painted_in(h, c.divider, Rect({0, 0}, {1280, 2})));  // no line above
        EXPECT_EQ(h.text_in(Rect({0, 0}, {1280, 30})), "Header");
        EXPECT_EQ(h.text_lines_in(Rect({0, 30}, {1280, 800})),
                  (std::vector<std::string>{"MessageType:MSG", "ChunkType:F(final)", "MessageSize:133", "MessageSize:133"}));
        // Level 0: the key starts 26 points in, in the key colour; the value in the text colour.
        EXPECT_TRUE(h.text_in(Rect({0, 30}, {25, 800})).empty());
        EXPECT_TRUE(painted_in(h, c.code_key, row_band(1)));
        EXPECT_TRUE(painted_in(h, c.text, row_band(1)));
        EXPECT_TRUE(h.text_in(row_band(4)).empty());
    }
}

TEST(HeaderFields, NoFieldsShowTheSectionHeaderAlone) {
    tessel_ui::testing::Harness h;
    const auto body = [](tessel_ui::Ui& ui) { halvex::demo::header_fields(ui, {}); };
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(h.text_lines_in(Rect({0, 0}, {1280, 800})), std::vector<std::string>{"Header"});
}

}  // namespace
