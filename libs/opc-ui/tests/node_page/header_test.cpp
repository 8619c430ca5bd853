// The count header of the node panes in the headless harness: the subtitle of a read, the row's
// height and hairline, and the one click its action reports.
#include "screen_text.hpp"

#include <opc_ui/node_page/header.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using opc_ui::node_page::count_header;
using opc_ui::node_page::CountAction;
using opc_ui::node_page::read_subtitle;
using tessel_ui::Rect;

// Checks the count header on its own, with no node or connection behind it. The text test compares
// read_subtitle with a table of expected strings, while the others call count_header inside a
// harness frame and then ask that finished frame for rectangles, text and painted colours. The
// clicked flag belongs to the test and goes to the header by pointer, so it has to outlive the
// frames that draw the button.
struct SubtitleCase {
    std::uint64_t ids;
    std::optional<double> duration;
    const char* expected;
};

TEST(NodeViewHeader, TheSubtitleSaysHowManyValuesOneReadAskedForAndHowLongItTook) {
    // Without a duration the dot and the time are both left out. Trailing zeros go, so 40.0 gives
    // "40 ms", yet 0.00001 keeps its digits instead of becoming 0 or an exponent.
    const SubtitleCase cases[] = {
        {12, std::nullopt, "one Read, 12 ReadValueIds"},
        {12, 3.25, "one Read, 12 ReadValueIds \u00b7 3.25 ms"},
        {5, 40.0, "one Read, 5 ReadValueIds \u00b7 40 ms"},
        {0, 0.1, "one Read, 0 ReadValueIds \u00b7 0.1 ms"},
        {3, 0.00001, "one Read, 3 ReadValueIds \u00b7 0.00001 ms"},
    };
    for (const SubtitleCase& c : cases) EXPECT_EQ(read_subtitle(c.ids, c.duration), c.expected);
}

TEST(NodeViewHeader, ARowOf32PxWithTheCountTitleAndSubtitleOverAHairline) {
    tessel_ui::testing::Harness h;
    const auto& c = h.ctx().colours();
    h.frame([&](tessel_ui::Ui& ui) { count_header(ui, 0, "attributes", "one Read, 0 ReadValueIds", std::nullopt); });
    const Rect row = h.rect("count-header");
    EXPECT_EQ(row.height(), 32);
    EXPECT_EQ(opc_ui_test::squeezed(h.text_in(row)), "0attributesoneRead,0ReadValueIds");
    // The border colour has to be found within 2 px above the row's bottom edge, and nowhere from
    // the top down to 3 px above it. The second check keeps the line from turning into a full
    // frame.
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, c.border, Rect({row.min.x, row.max.y - 2}, {row.max.x, row.max.y + 1})));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, c.border, Rect(row.min, {row.max.x, row.max.y - 3})));
}

TEST(NodeViewHeader, WithoutAnActionTheSubtitleMayUseTheWholeWidth) {
    std::string long_subtitle;
    for (int i = 0; i < 30; ++i) long_subtitle += "word" + std::to_string(i) + " ";
    bool clicked = false;
    std::size_t shown[2] = {};
    for (const bool with_action : {false, true}) {
        // At 500 px the thirty words are too long even without the button, so both rounds end in
        // an ellipsis and can be compared.
        tessel_ui::testing::Harness h({.display = {500, 200}});
        h.frame([&](tessel_ui::Ui& ui) {
            count_header(ui, 3, "references", long_subtitle,
                         with_action ? std::optional<CountAction>(CountAction{"Read again", &clicked}) : std::nullopt);
        });
        const std::string read = opc_ui_test::squeezed(h.text_in(h.rect("count-header")));
        EXPECT_EQ(h.item("Read again").has_value(), with_action);
        EXPECT_TRUE(read.starts_with("3referencesword0word1")) << read;
        EXPECT_NE(read.find("\u2026"), std::string::npos) << "cut to one line: " << read;
        // The bool is the index: 0 without the button, 1 with it. The further right the ellipsis
        // stands, the more of the subtitle fitted.
        shown[with_action] = read.find("\u2026");
    }
    EXPECT_GT(shown[0], shown[1]) << "the button takes its width from the subtitle";
}

TEST(NodeViewHeader, EachClickOnTheActionIsReportedOnceAndOnlyInItsFrame) {
    tessel_ui::testing::Harness h;
    bool clicked = false;
    const auto draw = [&](tessel_ui::Ui& ui) {
        count_header(ui, 7, "attributes", "one Read, 7 ReadValueIds", CountAction{"Read again", &clicked});
    };
    h.frame(draw);
    EXPECT_FALSE(clicked);
    const Rect row = h.rect("count-header");
    EXPECT_NE(opc_ui_test::squeezed(h.text_in(row)).find("Readagain"), std::string::npos);
    const Rect button = h.rect("Read again");
    EXPECT_GT(button.min.x, row.centre().x) << "at the right end";
    EXPECT_LE(button.max.x, row.max.x - 10);
    h.click(button.centre(), draw);
    EXPECT_TRUE(clicked);
    // The test clears the flag itself, so a true after the next frame could only be a second
    // report of the same click.
    clicked = false;
    h.frame(draw);
    EXPECT_FALSE(clicked) << "a frame without a click reports nothing";
}

}  // namespace
