// The widths of a multi-line field's lines: the x of an offset and the offset under an x, from
// checkpoints in long lines, as a walk from the line's start finds them, before and after edits.
#include <tessel_ui/widgets/text_widths.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessel_ui::widgets::decode_at;
using tessel_ui::widgets::GlyphAdvances;
using tessel_ui::widgets::Landing;
using tessel_ui::widgets::LineWidths;

// Widths unlike each other, so that a wrong character in a sum shows.
float advance(char32_t c) { return c == U'i' ? 3.0f : c == U'w' ? 11.0f : c == U'\u00e9' ? 7.5f : c == U'\u2192' ? 12.25f : 7.0f; }

// The x of `offset` walked from the line's start, character by character.
double walked_x(std::string_view text, std::size_t start, std::size_t offset) {
    double x = 0;
    for (std::size_t at = start; at < offset && text[at] != '\n';) x += advance(decode_at(text, at));
    return x;
}

// The offset under `x` walked from the line's start: the nearer edge of the character there, or
// the last character ending at or before it.
std::size_t walked_offset(std::string_view text, std::size_t start, double x, Landing landing) {
    if (x < 0 && landing == Landing::Nearest) return start;
    double pen = 0;
    std::size_t at = start;
    while (at < text.size() && text[at] != '\n') {
        std::size_t next = at;
        const double w = advance(decode_at(text, next));
        if (x < pen + w) return landing == Landing::Nearest && x >= pen + w / 2 ? next : at;
        pen += w;
        at = next;
    }
    return at;
}

std::string long_line(std::size_t characters) {
    std::string line;
    const std::vector<std::string> pieces{"wide", " i ", "\u00e9t\u00e9", "\u2192", "\tx"};
    for (std::size_t i = 0; line.size() < characters; ++i) line += pieces[i % pieces.size()];
    return line;
}

void expect_as_walked(LineWidths& widths, std::string_view text, std::size_t start) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    for (std::size_t at = start; at <= end; at += 1 + at % 389) {
        while (at < end && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ASSERT_DOUBLE_EQ(widths.x_of(text, start, at), walked_x(text, start, at)) << "offset " << at;
    }
    const double width = walked_x(text, start, end);
    for (double x = -5; x < width + 50; x += 211.3) {
        ASSERT_EQ(widths.offset_at(text, start, x, Landing::Nearest), walked_offset(text, start, x, Landing::Nearest)) << "x " << x;
        ASSERT_EQ(widths.offset_at(text, start, x, Landing::Before), walked_offset(text, start, x, Landing::Before)) << "x " << x;
        const LineWidths::Place place = widths.place_before(text, start, x);
        ASSERT_LE(place.x, std::max(x, 0.0));
        ASSERT_DOUBLE_EQ(place.x, walked_x(text, start, place.offset));
    }
}

TEST(LineWidths, AreTheWidthsAWalkFromTheLineStartFinds) {
    const std::string text = "short\n" + long_line(5 * LineWidths::checkpoint_bytes) + "\nafter\n" + long_line(100);
    LineWidths widths;
    widths.set_advances(GlyphAdvances(advance));
    for (const std::size_t start : {std::size_t(0), std::size_t(6), text.find("\nafter") + 1, text.rfind('\n') + 1}) {
        SCOPED_TRACE(start);
        expect_as_walked(widths, text, start);
    }
}

TEST(LineWidths, PatchedAroundAnEditAreAsWalked) {
    const std::string first = long_line(3 * LineWidths::checkpoint_bytes);
    const std::string second = long_line(4 * LineWidths::checkpoint_bytes);
    const std::string original = first + "\n" + second;
    const std::size_t second_start = first.size() + 1;
    struct Case {
        const char* name;
        std::size_t at;
        std::size_t removed;
        std::string inserted;
    };
    const std::vector<Case> cases{
        {"typed near the first line's start", 3, 0, "w"},
        {"typed far into the first line", 9000, 0, "i\u00e9"},
        {"removed in the first line", 5000, 2000, ""},
        {"typed into the second line", second_start + 10'000, 0, "www"},
        {"a line feed into the second line", second_start + 6'000, 0, "\n"},
        {"the line feed between them removed", first.size(), 1, ""},
        {"the second line's start replaced", second_start - 3, 6, "ii"},
        {"a long stretch pasted into the first line", 100, 0, long_line(2 * LineWidths::checkpoint_bytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = original;
        LineWidths widths;
        widths.set_advances(GlyphAdvances(advance));
        // Both lines measured to their ends before the edit.
        widths.x_of(text, 0, first.size());
        widths.x_of(text, second_start, text.size());
        text.replace(c.at, c.removed, c.inserted);
        widths.patch(c.at, c.removed, c.inserted.size());
        for (std::size_t start = 0; start != std::string::npos && start <= text.size();) {
            ASSERT_NO_FATAL_FAILURE(expect_as_walked(widths, text, start));
            const std::size_t feed = text.find('\n', start);
            start = feed == std::string::npos ? feed : feed + 1;
        }
    }
}

}  // namespace
