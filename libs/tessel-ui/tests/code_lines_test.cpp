// A long read-only text shown line by line: line ends, long lines kept whole behind a sideways
// scroll, and the text's line index found again when the text changes.
#include <tessel_ui/widgets/code_lines.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
namespace docview = tessel_ui::widgets::docview;

// Every line's first word as a key, so that colours show where the tokens were asked for.
void first_word_is_a_key(std::string_view line, std::vector<docview::Token>& out) {
    // A line without a space gives npos, which min turns into the whole line. A line that is empty
    // or starts with a space gives 0 and gets no token. "three 3" has its first 5 characters
    // marked.
    const std::size_t end = std::min(line.find(' '), line.size());
    if (end > 0) out.push_back({0, end, docview::TokenKind::Key});
}

struct CodeLines : ::testing::Test {
    // Shows the text for two frames under the same "code" id, so whatever the widget keeps from an
    // earlier text is still there when a test calls this again with another.
    void show(std::string_view text) {
        const auto body = [&](Ui& ui) { widgets::code_lines(ui, "code", text, first_word_is_a_key); };
        h.frame(body);
        h.frame(body);
    }
    // The rows painted in the 1280 by 800 window, from top to bottom. They come back without their
    // spaces, so "one 1" is expected as "one1".
    std::vector<std::string> shown() const { return h.text_lines_in(Rect({0, 0}, {1280, 800})); }
    Harness h;
};

TEST_F(CodeLines, EachLineEndStartsARowAndNoneIsDrawn) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"line_feeds", "one 1\ntwo 2\nthree 3", {"one1", "two2", "three3"}},
        {"carriage_returns_dropped", "one 1\r\ntwo 2\r\n", {"one1", "two2"}},
        {"final_line_feed_opens_no_line", "one 1\n", {"one1"}},
        {"empty_text", "", {}},
    };
    // The cases share one harness, so each text also replaces the one before it, ending with an
    // empty text after a text of one line.
    for (const Case& c : cases) {
        show(c.text);
        EXPECT_EQ(shown(), c.lines) << c.name;
    }
    show("alpha a\nbeta b");
    // Rows are 20 high and start at y = 12, so the second one covers 32 to 52.
    const Rect first_row({0, 12}, {1280, 32});
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, h.ctx().colours().code_key, first_row));
    EXPECT_EQ(h.text_in(Rect({0, 32}, {1280, 52})), "betab");
}

TEST_F(CodeLines, ALongLineStaysWholeAndScrollsSideways) {
    std::string text = "short\nwide";
    for (int i = 0; i < 40; ++i) text += " w" + std::to_string(i) + "xxxxxxx";
    text += " end";
    show(text);
    const std::vector<std::string> before = shown();
    // Exactly two rows also shows that the long line is not wrapped, as wrapping would add more.
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], "short");
    EXPECT_EQ(before[1].find("end"), std::string::npos);  // past the window's right edge

    // The wheel acts on what lies under the pointer, so the pointer is moved over the text and a
    // frame is shown before the wheel turns.
    h.move_mouse({640, 400});
    show(text);
    // In ImGui a negative horizontal wheel scrolls to the right. The amount is far beyond the
    // line's width, so the view should stop at its end.
    ImGui::GetIO().MouseWheelH = -1e6f;
    show(text);
    const std::vector<std::string> after = shown();
    ASSERT_EQ(after.size(), 1u) << "the short line scrolled out of view";
    // Without this check, size() - 3 would wrap round on a shorter row and substr would throw.
    ASSERT_GE(after[0].size(), 3u);
    EXPECT_EQ(after[0].substr(after[0].size() - 3), "end");
}

// Both texts are 13 characters long, but the line feed moves from offset 6 to offset 11. A line
// index kept because the length matched would still cut the second text after "aaaa 1".
TEST_F(CodeLines, AChangedTextOfTheSameLengthIsShownAsItIsNow) {
    show("aaaa 1\nbbbb 2");
    EXPECT_EQ(shown(), (std::vector<std::string>{"aaaa1", "bbbb2"}));
    show("aaaa 1 bbbb\n2");
    EXPECT_EQ(shown(), (std::vector<std::string>{"aaaa1bbbb", "2"}));
}

}  // namespace
