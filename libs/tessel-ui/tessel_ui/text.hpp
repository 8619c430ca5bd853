// Rich text: a job of sections (each a range of the text with its own font, colour and decoration)
// laid out into a galley of rows and runs that is measured and painted as one. ImGui 1.86 offers only
// single-font word wrap, so rows, elision and mixed fonts are laid out here from the font's advances.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/font_id.hpp>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui {

class Fonts;

struct TextFormat {
    FontId font = FontId::proportional(13);
    float extra_letter_spacing = 0;      // added after every glyph
    std::optional<float> line_height;    // rows holding this section are at least this high
    std::optional<Colour> colour;        // none: the colour the painter is given
    Colour background = transparent;     // filled behind the section's glyphs
    bool italics = false;
    Stroke underline;
    Stroke strikethrough;

    static TextFormat simple(FontId font, Colour colour) {
        TextFormat f;
        f.font = font;
        f.colour = colour;
        return f;
    }
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct TextSection {
    float leading_space = 0;   // points of space before the section's first glyph
    std::size_t begin = 0;     // byte range into TextJob::text
    std::size_t end = 0;
    TextFormat format;
    friend bool operator==(const TextSection&, const TextSection&) = default;
};

struct TextWrap {
    float max_width = std::numeric_limits<float>::infinity();
    std::size_t max_rows = std::numeric_limits<std::size_t>::max();
    bool break_anywhere = false;           // else rows break after white space where they can
    std::string overflow_character = "…";  // ends the last row when text was cut off; empty: none
    friend bool operator==(const TextWrap&, const TextWrap&) = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right };

struct TextJob {
    std::string text;
    std::vector<TextSection> sections;
    TextWrap wrap;
    HAlign halign = HAlign::Left;  // of each row within the galley's width

    void append(std::string_view more, float leading_space, const TextFormat& format);

    // One section holding all of `text`.
    static TextJob single(std::string_view text, const TextFormat& format);
    // One section, wrapped at `wrap_width` (infinity: only line breaks start rows).
    static TextJob simple(std::string_view text, FontId font, Colour colour,
                          float wrap_width = std::numeric_limits<float>::infinity());
    friend bool operator==(const TextJob&, const TextJob&) = default;
};

// A stretch of one row in one section, positioned relative to the galley's top-left corner.
struct GalleyRun {
    std::uint32_t section = 0;   // index into Galley::formats
    std::uint32_t begin = 0;     // byte range into Galley::text
    std::uint32_t end = 0;
    float x = 0;                 // left edge of the first glyph
    float width = 0;             // advance of the run, letter spacing included
    float leading_space = 0;     // space before x that belongs to the run (its background covers it)
};

struct GalleyRow {
    float x = 0;                 // offset of the row within the galley (alignment)
    float top = 0;
    float height = 0;
    float baseline = 0;          // distance from the row's top to the glyphs' baseline
    float width = 0;             // advance of the row, without trailing white space
    std::uint32_t first_run = 0;
    std::uint32_t run_count = 0;
    bool ends_with_newline = false;
};

struct Galley {
    std::string text;                 // the shown text: the job's text as cut into rows, "…" included
    std::vector<TextFormat> formats;  // one per job section
    std::vector<GalleyRow> rows;
    std::vector<GalleyRun> runs;
    ImVec2 size{0, 0};
    bool elided = false;              // text was cut off by max_rows

    std::string_view run_text(const GalleyRun& run) const {
        return std::string_view(text).substr(run.begin, run.end - run.begin);
    }
    // The shown text of one row.
    std::string row_text(std::size_t row) const;
};

using GalleyRef = std::shared_ptr<const Galley>;

// Lays the job out with the fonts' metrics. Text that is not valid UTF-8 shows U+FFFD for each bad
// byte; sections outside the text or overlapping are clamped.
Galley layout(Fonts& fonts, const TextJob& job);

}  // namespace tessel_ui
