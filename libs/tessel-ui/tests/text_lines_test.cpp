// The lines of a text as the multi-line field shows them, found once and looked up by number.
#include <tessel_ui/widgets/text_lines.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using tessel_ui::widgets::TextLines;

// Line `i` as the field draws it: up to the first line feed.
std::string line_of(const TextLines& lines, std::string_view text, std::size_t i) {
    const std::string_view from = lines.from_line(text, i);
    return std::string(from.substr(0, from.find('\n')));
}

std::vector<std::string> lines_of(std::string_view text) {
    const TextLines lines(text);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.count(); ++i) out.push_back(line_of(lines, text, i));
    return out;
}

TEST(TextLines, AreTheLinesTheFieldShows) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"", {""}},
        {"one", {"one"}},
        {"one\n", {"one"}},  // a closing line feed opens no line
        {"one\ntwo", {"one", "two"}},
        {"\n\n", {"", ""}},
        {"a\r\nb", {"a\r", "b"}},
        {"shown\nup to\0the NUL\nand no further"s, {"shown", "up to"}},
        {"\0after"s, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.text;
    // A field that has never held text hands over no buffer at all.
    EXPECT_EQ(lines_of(std::string_view{}), std::vector<std::string>{""});
}

TEST(TextLines, FindAnyLineOfALongText) {
    // Many short lines, lines far longer than the kept stretch, and short ones after them.
    std::vector<std::string> want;
    for (int i = 0; i < 1000; ++i) want.push_back(fmt::format("short {}", i));
    for (int i = 0; i < 5; ++i) want.push_back(std::string(3 * TextLines::kept_bytes + std::size_t(i), char('a' + i)));
    for (int i = 0; i < 300; ++i) want.push_back(fmt::format("after {}", i));
    std::string text;
    for (const std::string& line : want) text += line + "\n";
    EXPECT_EQ(lines_of(text), want);
}

TEST(TextLines, TellTheirTextFromAnother) {
    const std::string text = "alpha\nbeta\ngamma\n";
    const TextLines lines(text);
    EXPECT_TRUE(lines.made_of(text));
    EXPECT_TRUE(lines.made_of(std::string(text)));
    EXPECT_FALSE(lines.made_of("alpha beta\ngamma\n")) << "the same size, other breaks";
    EXPECT_FALSE(lines.made_of("alpha\nbeta\ngamma"));
    EXPECT_FALSE(lines.made_of(""));
}

}  // namespace
