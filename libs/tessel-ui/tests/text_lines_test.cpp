// The lines of a text as the multi-line field shows them, found once and looked up by number.
#include <tessel_ui/widgets/text_lines.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tessel_ui::widgets::TextLines;

// Line `i` as the field draws it: up to the first line feed.
std::string line_of(const TextLines& lines, std::string_view text, std::size_t i) {
    // from_line hands back the text from the start of line i onwards, so the cut at the line feed
    // is made here. Where no line feed follows, find gives npos and substr keeps the rest. Only
    // line feeds are looked for, so a line that ends at a NUL must have been ended by TextLines
    // itself.
    const std::string_view from = lines.from_line(text, i);
    return std::string(from.substr(0, from.find('\n')));
}

// Comparing the whole vector checks count() along with the contents: a line too many or too few
// fails just as a wrong line does.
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
    // Empty text still has one empty line, a carriage return stays in its line, and the first NUL
    // ends the text. The s suffix is needed on the literals with a NUL, since a string built from
    // a plain char pointer would stop there before TextLines saw it.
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
    // Each long line has its own letter and its own length, one byte more than the last, so a
    // start that is off by a line or a byte shows in the comparison.
    for (int i = 0; i < 5; ++i) want.push_back(std::string(3 * TextLines::kept_bytes + std::size_t(i), char('a' + i)));
    for (int i = 0; i < 300; ++i) want.push_back(fmt::format("after {}", i));
    std::string text;
    // Every line is closed, the last one too. As a closing line feed opens no line, count() must
    // come to the 1305 lines of `want` and not one more.
    for (const std::string& line : want) text += line + "\n";
    EXPECT_EQ(lines_of(text), want);
}

// made_of goes by content and not by address: a copy in another buffer matches, while a text of
// the same 17 bytes with one break turned into a space does not.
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

namespace {

// Every line start, the line of every offset and the line counts of `lines` over `text`, next to
// the lines found afresh in it.
void expect_as_found_afresh(const TextLines& lines, std::string_view text) {
    const TextLines fresh(text);
    ASSERT_EQ(lines.count(), fresh.count());
    ASSERT_EQ(lines.line_feeds(), fresh.line_feeds());
    // The loop runs up to and including line_feeds(), because n line feeds give n + 1 starts.
    // After a closing line feed the last of these lies at the end of the text, although count()
    // leaves that line out.
    for (std::size_t i = 0; i <= fresh.line_feeds(); ++i) ASSERT_EQ(lines.start_of(text, i), fresh.start_of(text, i)) << "line " << i;
    // Strides of 1 to 97 bytes keep long texts quick to check while landing at varied places
    // within lines. They can step over the end of the text, so that offset is asked for separately
    // below.
    for (std::size_t at = 0; at <= text.size(); at += 1 + at % 97) ASSERT_EQ(lines.line_of(text, at), fresh.line_of(text, at)) << "offset " << at;
    ASSERT_EQ(lines.line_of(text, text.size()), fresh.line_of(text, text.size()));
}

// Each line is 22 bytes long with its line feed, as long as the number has four digits, so the
// 3000 lines used below make 66,000 bytes and line k starts at 22 * k.
std::string short_lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += fmt::format("line {:04} of the text\n", i);
    return text;
}

TEST(TextLines, PatchedAroundAnEditAreTheLinesFoundAfresh) {
    const std::string many = short_lines(3000);
    const std::string mixed = short_lines(100) + std::string(3 * TextLines::kept_bytes, 'x') + "\n" + short_lines(200) +
                              std::string(TextLines::kept_bytes + 5, 'y') + "\n" + short_lines(50);
    const std::string one_line(5 * TextLines::kept_bytes, 'j');
    const std::string pasted_lines = short_lines(500);
    const std::string long_paste(2 * TextLines::kept_bytes, 'p');
    // `at` and `removed` refer to the text before the edit; a null `text` stands for an empty one.
    struct Case {
        const char* name;
        const std::string* text;
        std::size_t at;
        std::size_t removed;
        std::string inserted;
    };
    const std::vector<Case> cases{
        {"a character at the start", &many, 0, 0, "Z"},
        {"a character in the middle", &many, many.size() / 2, 0, "Z"},
        {"a character at the end", &many, many.size(), 0, "Z"},
        {"a line feed at the start", &many, 0, 0, "\n"},
        {"a line feed in the middle", &many, many.size() / 2 + 3, 0, "\n"},
        {"a line feed at the end", &many, many.size(), 0, "\n"},
        {"a line feed removed", &many, many.find('\n', 4000), 1, ""},
        {"the last line feed removed", &many, many.size() - 1, 1, ""},
        {"many lines removed", &many, 1000, 30'000, ""},
        {"many lines replaced by a word", &many, 1000, 30'000, "word"},
        {"many lines pasted at the start", &many, 0, 0, pasted_lines},
        {"many lines pasted in the middle", &many, many.size() / 3, 0, pasted_lines},
        {"many lines pasted at the end", &many, many.size(), 0, pasted_lines},
        {"everything removed", &many, 0, many.size(), ""},
        {"everything replaced", &many, 0, many.size(), pasted_lines},
        {"a long stretch pasted into a short line", &many, 700, 0, long_paste},
        {"a long line split", &mixed, mixed.find('x') + 2000, 0, "\n"},
        {"a long line joined to the next", &mixed, mixed.find('\n', mixed.find('x')), 1, ""},
        {"a long line's start removed", &mixed, mixed.find('x') - 5, 10, ""},
        {"lines pasted into a long line", &mixed, mixed.find('y') + 100, 0, pasted_lines},
        {"a character typed into one long line", &one_line, 9000, 0, "Z"},
        {"a line feed typed into one long line", &one_line, 9000, 0, "\n"},
        {"lines pasted over most of one long line", &one_line, 10, one_line.size() - 20, pasted_lines},
        {"text into an empty one", nullptr, 0, 0, pasted_lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text ? *c.text : std::string();
        TextLines lines(text);
        // Copied before the replace, since patch wants the removed characters themselves and they
        // are gone from the text afterwards. The inserted ones it can read in the edited text at
        // `at`, so their size is enough.
        const std::string removed = text.substr(c.at, c.removed);
        text.replace(c.at, c.removed, c.inserted);
        lines.patch(text, c.at, removed, c.inserted.size());
        expect_as_found_afresh(lines, text);
        EXPECT_FALSE(lines.made_of(text)) << "the fingerprint is not kept up with";
        // The patched lines are already right, but made_of does not recognise the new text until
        // adopt is called with it.
        lines.adopt(text);
        EXPECT_TRUE(lines.made_of(text));
    }
}

// Edits one after another, as typing and pasting make them, each patched on the last.
TEST(TextLines, StayAsFoundAfreshThroughManyEdits) {
    std::string text = short_lines(400);
    TextLines lines(text);
    // A fixed seed gives the same edits in every run, so a failing step can be repeated.
    std::size_t seed = 7;
    const std::vector<std::string> pieces{"a", "\n", "two\nlines\n", std::string(5000, 'w'), "", "\n\n\n"};
    for (int step = 0; step < 300; ++step) {
        // The product wraps around, which is well defined for unsigned numbers. The draws below
        // shift the low bits away, as those of such a generator repeat after short periods.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // One more than the size allows an edit at the very end and keeps the modulo from dividing
        // by zero when the text is empty.
        const std::size_t at = (seed >> 33) % (text.size() + 1);
        // Every third step removes up to 299 bytes, cut to what is left after `at`; in the other
        // steps the factor is 0 and the edit only inserts. With the empty piece, an edit may then
        // change nothing, which patch has to take as well.
        const std::size_t removed = std::min(text.size() - at, std::size_t(seed >> 20) % 300 * (step % 3 == 0));
        const std::string& inserted = pieces[(seed >> 40) % pieces.size()];
        const std::string gone = text.substr(at, removed);
        text.replace(at, removed, inserted);
        lines.patch(text, at, gone, inserted.size());
        // A failed ASSERT in the helper returns only from the helper. The wrapper ends the test
        // here, so later steps are not patched onto lines already known to be wrong.
        ASSERT_NO_FATAL_FAILURE(expect_as_found_afresh(lines, text)) << "step " << step;
    }
}

}  // namespace
