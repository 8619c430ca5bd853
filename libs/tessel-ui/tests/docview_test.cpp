// The document view: the YAML tokenizer's table of lines, the highlighter's sections and the notes bar.
#include "widget_support.hpp"

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/docview.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
namespace dv = tessel_ui::widgets::docview;
using tessel_ui::testing::Harness;
using K = dv::TokenKind;

// Each token as its kind and its text.
std::vector<std::pair<K, std::string>> pieces(std::string_view text) {
    // Token offsets are byte positions in the text passed in, so each token is cut out with substr
    // and copied; the result doesn't depend on the text staying alive.
    std::vector<std::pair<K, std::string>> out;
    for (const dv::Token& t : dv::yaml_tokens(text)) out.emplace_back(t.kind, std::string(text.substr(t.start, t.end - t.start)));
    return out;
}

// Each case is a single line, and the comparison covers both the kinds and the exact bytes. The
// space after a colon belongs to the value (" 21.5"), while leading blanks and the blank after a
// bare "key: " belong to no token.
TEST(YamlTokens, LineTable) {
    using P = std::vector<std::pair<K, std::string>>;
    // The first colon ends the key, so "note: a: b" keeps " a: b" as one string. Number needs a
    // key before it: the 5 in "- 5" is Plain. The bytes c2 a0 and e3 80 80 are a no-break space
    // and an ideographic space, skipped like ordinary indentation.
    const std::pair<const char*, P> cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"temp: 21.5", {{K::Key, "temp"}, {K::Punctuation, ":"}, {K::Number, " 21.5"}}},
        {"- name: pump", {{K::Punctuation, "- "}, {K::Key, "name"}, {K::Punctuation, ":"}, {K::String, " pump"}}},
        {"# note", {{K::Comment, "# note"}}},
        {"   # indented: comment", {{K::Comment, "# indented: comment"}}},
        {"plain words", {{K::Plain, "plain words"}}},
        {"key:", {{K::Key, "key"}, {K::Punctuation, ":"}}},
        {":", {{K::Punctuation, ":"}}},
        {"key: ", {{K::Key, "key"}, {K::Punctuation, ":"}}},
        {"note: a: b", {{K::Key, "note"}, {K::Punctuation, ":"}, {K::String, " a: b"}}},
        {"  - 5", {{K::Punctuation, "- "}, {K::Plain, "5"}}},
        {"map: {a: 1}", {{K::Key, "map"}, {K::Punctuation, ":"}, {K::Punctuation, " {a: 1}"}}},
        {": value", {{K::Punctuation, ":"}, {K::String, " value"}}},
        {"\xc2\xa0\xe3\x80\x80key: x", {{K::Key, "key"}, {K::Punctuation, ":"}, {K::String, " x"}}},
        {"-", {{K::Plain, "-"}}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(pieces(text), want) << '"' << text << '"';
}

TEST(YamlTokens, OffsetsCountWindowsLineEnds) {
    // Each "\r\n" takes two bytes, so "# c" starts at byte 8; counting one byte per line end would
    // put it at 6 and shift every later token further.
    const std::string text = "a: 1\r\n\r\n# c\r\nb: x\r\nlast";
    const std::vector<dv::Token> t = dv::yaml_tokens(text);
    // Three tokens for "a: 1", one for the comment, three for "b: x" and one for "last"; the blank
    // line gives none. The indexing below relies on this count, hence ASSERT.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(text.substr(t[3].start, t[3].end - t[3].start), "# c");
    EXPECT_EQ(text.substr(t[4].start, t[4].end - t[4].start), "b");
    EXPECT_EQ(text.substr(t[6].start, t[6].end - t[6].start), " x");
    EXPECT_EQ(t[7].kind, K::Plain);
    EXPECT_EQ(text.substr(t[7].start), "last");
}

TEST(Highlight, SectionsAndSkippedTokens) {
    const theme::Colours& c = theme::DARK;
    const FontId mono = FontId::monospace(12.5f);
    EXPECT_TRUE(dv::highlight("", {}, mono, std::nullopt, c).sections.empty());
    TextJob plain = dv::highlight("all of it", {}, mono, 20.0f, c);
    ASSERT_EQ(plain.sections.size(), 1u);
    EXPECT_EQ(plain.sections[0].format.colour, c.text);
    EXPECT_EQ(plain.sections[0].format.line_height, 20.0f);
    EXPECT_EQ(plain.text, "all of it");

    // "é" is bytes 5 and 6: the token starting inside it is skipped, as is the one overlapping the
    // first; a token past the end is cut to the text's length.
    const std::string text = "key: é x";
    // The text is 9 bytes long. {6, 8} comes before {5, 7}, so a skipped token must not move the
    // position reached, or "é" would lose its colour. {9, 99} is cut to {9, 9} and still gives an
    // empty section.
    const dv::Token tokens[] = {{0, 3, K::Key}, {2, 4, K::String}, {6, 8, K::Number}, {5, 7, K::Comment}, {9, 99, K::Punctuation}};
    const TextJob job = dv::highlight(text, tokens, mono, std::nullopt, c);
    EXPECT_EQ(job.text, text);
    std::vector<std::pair<std::string, Colour>> got;
    for (const TextSection& s : job.sections) got.emplace_back(text.substr(s.begin, s.end - s.begin), *s.format.colour);
    // The bytes between accepted tokens, 3 to 5 and 7 to 9, are filled with the plain text colour,
    // so the sections cover the text without a gap.
    const std::vector<std::pair<std::string, Colour>> want = {
        {"key", c.code_key}, {": ", c.text}, {"é", c.code_comment}, {" x", c.text}, {"", c.code_punctuation}};
    EXPECT_EQ(got, want);
    EXPECT_FALSE(std::isfinite(job.wrap.max_width));
}

TEST(Notes, CountKinds) {
    const std::vector<dv::Note> notes = {{"a", dv::NoteKind::Fine}, {"b", dv::NoteKind::Hint}, {"c", dv::NoteKind::Fine},
                                         {"d", dv::NoteKind::Error}, {"e", dv::NoteKind::Warning}};
    // The two counts add up to three of the five notes, so at least two notes are in neither.
    EXPECT_EQ(dv::count_kinds(notes), std::make_pair(std::size_t(2), std::size_t(1)));
    EXPECT_EQ(dv::count_kinds({}), std::make_pair(std::size_t(0), std::size_t(0)));
}

TEST(Notes, BarWrapsAndAnEmptyListTakesNoSpace) {
    Harness h;
    std::vector<dv::Note> notes;
    Rect before, after;
    // The lambda holds the notes by reference, so each call draws the list as it stands then. The
    // two 10 by 10 items bracket the bar and show how much height it takes.
    auto draw = [&](float width) {
        h.frame([&](Ui& ui) {
            ui.child(Rect({0, 0}, {width, 600}), [&](Ui& inner) {
                before = inner.allocate({10, 10}, Sense::Hover, "before").rect;
                dv::notes_bar(inner, notes);
                after = inner.allocate({10, 10}, Sense::Hover, "after").rect;
            });
        });
    };
    draw(800);
    EXPECT_FALSE(h.item("notes-bar"));
    // With no notes this is the plain distance between neighbouring items, kept as the baseline
    // for the check after notes are added.
    const float gap = after.min.y - before.max.y;
    notes = {{"Topic map checked", dv::NoteKind::Fine}, {"Two topics have no unit", dv::NoteKind::Warning},
             {"Broker address missing", dv::NoteKind::Error}};
    draw(800);
    const Rect one_line = h.rect("notes-bar");
    // One row is 7 + 16 + 7 = 30: a 16 high line between margins of 7.
    EXPECT_EQ(one_line.height(), 30);
    EXPECT_GT(after.min.y - before.max.y, gap);
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.bad));
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.good));
    draw(200);
    // At 200 wide the three notes need at least three rows with 4 between them: 7 + 48 + 8 + 7 =
    // 70.
    EXPECT_GE(h.rect("notes-bar").height(), 7 + 16 * 3 + 4 * 2 + 7);
}

}  // namespace
