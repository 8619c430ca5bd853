// How wide the text of a multi-line field is, as it draws it: each character's advance (no kerning,
// so widths add up; a tab is its glyph's advance), and for long lines a table of checkpoints (byte
// offset, x) every few KiB, built as far as it is asked for and patched around each edit. The x of
// the caret, the place a click lands and where a scrolled line starts drawing come from it, never
// from a walk over a line of megabytes.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets {

// The code point at byte `at` of UTF-8 `text` (at least one byte read: a byte that starts no
// character reads as U+FFFD), and where the next one starts.
char32_t decode_at(std::string_view text, std::size_t& at);

// The advance of every character in points, from the font's glyphs; ASCII looked up once.
class GlyphAdvances {
public:
    GlyphAdvances() = default;
    explicit GlyphAdvances(std::function<float(char32_t)> advance);
    float of(char32_t c) const { return c < ascii_.size() ? ascii_[c] : advance_ ? advance_(c) : 0.0f; }
    // The advance of the character at byte `offset` of `text`, moving `offset` to the next one:
    // ASCII without decoding, for lines of megabytes.
    float at(std::string_view text, std::size_t& offset) const {
        const auto byte = static_cast<unsigned char>(text[offset]);
        if (byte < 0x80) {
            ++offset;
            return ascii_[byte];
        }
        return of(decode_at(text, offset));
    }

private:
    std::function<float(char32_t)> advance_;
    std::array<float, 128> ascii_{};
};

// Where a point on a line puts the caret: at the nearer edge of the character under it (a click),
// or after the last character that ends at or before it (moving up and down, keeping x).
enum class Landing { Nearest, Before };

class LineWidths {
public:
    void set_advances(GlyphAdvances advances);
    const GlyphAdvances& advances() const { return advances_; }

    // The x of byte `offset` on the line starting at `line_start` (points from the line's start).
    double x_of(std::string_view text, std::size_t line_start, std::size_t offset);
    // The byte of that line a point `x` in lands on; the line's end (before its line feed) past it.
    std::size_t offset_at(std::string_view text, std::size_t line_start, double x, Landing landing);
    // A character boundary of the line at or before `x`, and its x: where drawing a line scrolled
    // to `x` may start.
    struct Place {
        std::size_t offset;
        double x;
    };
    Place place_before(std::string_view text, std::size_t line_start, double x);

    // After `removed` bytes at `at` gave way to `inserted` ones: lines after the edit move, the
    // edited line keeps its checkpoints before the edit, a line whose start the edit took is dropped.
    void patch(std::size_t at, std::size_t removed, std::size_t inserted);
    void clear() { lines_.clear(); }

    static constexpr std::size_t checkpoint_bytes = 4096;
    static constexpr std::size_t lines_kept = 32;

private:
    struct Line {
        std::size_t start;
        std::vector<Place> points;  // ascending; the first is the line's start at x 0
        bool ended = false;         // the last point is the last one the line has
    };
    Line& line(std::size_t start);
    Place place_at_or_before(std::string_view text, std::size_t line_start, std::size_t offset);
    // Adds checkpoints until one lies past `offset` or past `x`, or the line ends.
    void extend(std::string_view text, Line& line, std::size_t offset, double x);

    GlyphAdvances advances_;
    std::vector<Line> lines_;
};

}  // namespace tessel_ui::widgets
