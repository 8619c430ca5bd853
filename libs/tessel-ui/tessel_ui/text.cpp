#include <tessel_ui/text.hpp>

#include <tessel_ui/fonts.hpp>

#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui {
namespace {

// One code point of the job with its place in the source text and its advance in its font.
struct Glyph {
    char32_t code_point = 0;
    std::uint32_t section = 0;
    std::uint32_t begin = 0;   // bytes in the job text; begin == end for a glyph the layout made
    std::uint32_t end = 0;
    float leading = 0;         // the section's leading space, on its first glyph
    float advance = 0;         // glyph advance plus letter spacing
    bool space = false;        // rows may break after it
    bool newline = false;
};

constexpr char32_t replacement = 0xFFFD;

// Decodes one scalar value at `i` and moves past it. A byte that does not start a well-formed
// sequence is one U+FFFD, so no input makes the decoder read past the end or stop.
char32_t next_scalar(std::string_view s, std::size_t& i) {
    const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(s, i);
    i += step.length;
    return step.valid ? step.value : replacement;
}

FontId glyph_font(const TextFormat& format) {
    FontId id = format.font;
    if (format.italics) id.family = italic_of(id.family);
    return id;
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }

struct RowSpan {
    std::size_t first = 0;
    std::size_t last = 0;  // exclusive
    bool ends_with_newline = false;
};

}  // namespace

void TextJob::append(std::string_view more, float leading_space, const TextFormat& format) {
    TextSection s;
    s.leading_space = leading_space;
    s.begin = text.size();
    text.append(more);
    s.end = text.size();
    s.format = format;
    sections.push_back(std::move(s));
}

TextJob TextJob::single(std::string_view text, const TextFormat& format) {
    TextJob job;
    job.append(text, 0, format);
    return job;
}

TextJob TextJob::simple(std::string_view text, FontId font, Colour colour, float wrap_width) {
    TextJob job = single(text, TextFormat::simple(font, colour));
    job.wrap.max_width = wrap_width;
    return job;
}

std::string Galley::row_text(std::size_t row) const {
    std::string out;
    if (row >= rows.size()) return out;
    const GalleyRow& r = rows[row];
    for (std::uint32_t i = 0; i < r.run_count; ++i) out += run_text(runs[r.first_run + i]);
    return out;
}

Galley layout(Fonts& fonts, const TextJob& job) {
    Galley galley;
    std::vector<TextSection> sections = job.sections;
    if (sections.empty()) sections.push_back({0, 0, job.text.size(), TextFormat{}});
    galley.formats.reserve(sections.size());
    for (const TextSection& s : sections) galley.formats.push_back(s.format);

    // Each section's font, looked up once.
    std::vector<ScaledFont> section_fonts;
    std::vector<FontMetrics> section_metrics;
    section_fonts.reserve(sections.size());
    for (const TextSection& s : sections) {
        const FontId id = glyph_font(s.format);
        section_fonts.push_back(fonts.scaled(id));
        section_metrics.push_back(section_fonts.back().metrics(id.size));
    }

    // Glyphs of every section, in order; sections are clamped into the text and never overlap.
    std::vector<Glyph> glyphs;
    std::size_t floor = 0;
    for (std::size_t si = 0; si < sections.size(); ++si) {
        const TextSection& s = sections[si];
        std::size_t i = std::clamp(s.begin, floor, job.text.size());
        const std::size_t end = std::clamp(s.end, i, job.text.size());
        floor = end;
        const ScaledFont& font = section_fonts[si];
        bool first = true;
        while (i < end) {
            const std::size_t at = i;
            const char32_t c = next_scalar(std::string_view(job.text).substr(0, end), i);
            if (c == '\r') continue;
            Glyph g;
            g.code_point = c;
            g.section = std::uint32_t(si);
            g.begin = std::uint32_t(at);
            g.end = std::uint32_t(i);
            g.newline = c == '\n';
            g.space = is_space(c);
            if (!g.newline) {
                fonts.need_glyph(glyph_font(s.format), c);
                g.advance = font.advance(c) + s.format.extra_letter_spacing;
            }
            if (first) g.leading = s.leading_space;
            first = false;
            glyphs.push_back(g);
        }
        if (first && s.leading_space != 0) {
            // An empty section still adds its space, carried by a glyph that draws nothing.
            Glyph g;
            g.section = std::uint32_t(si);
            g.begin = g.end = std::uint32_t(end);
            g.leading = s.leading_space;
            g.code_point = 0;
            glyphs.push_back(g);
        }
    }

    // Rows: greedy, breaking after white space where possible, else anywhere. White space that
    // overflows hangs past the row's end and does not count towards its width.
    const float max_width = job.wrap.max_width;
    std::vector<RowSpan> rows;
    std::size_t i = 0;
    const std::size_t n = glyphs.size();
    while (true) {
        RowSpan row;
        row.first = i;
        float x = 0;
        std::size_t last_break = 0;
        std::size_t j = i;
        bool wrapped = false;
        for (; j < n && !glyphs[j].newline; ++j) {
            const Glyph& g = glyphs[j];
            const float w = g.leading + g.advance;
            if (x + w > max_width && j > row.first && !g.space) {
                if (!job.wrap.break_anywhere && last_break > row.first) j = last_break;
                wrapped = true;
                break;
            }
            x += w;
            if (g.space) last_break = j + 1;
        }
        row.last = j;
        if (wrapped) {
            rows.push_back(row);
            i = j;
            continue;
        }
        if (j < n) {  // a line break
            row.ends_with_newline = true;
            rows.push_back(row);
            i = j + 1;
            continue;
        }
        rows.push_back(row);
        break;
    }

    // Rows past max_rows are cut off; the last row kept ends in the overflow character.
    std::optional<Glyph> ellipsis;
    if (rows.size() > job.wrap.max_rows) {
        const std::size_t cut_at = job.wrap.max_rows > 0 ? rows[job.wrap.max_rows - 1].last : 0;
        rows.resize(job.wrap.max_rows);
        galley.elided = true;
        if (!rows.empty() && !job.wrap.overflow_character.empty()) {
            RowSpan& last = rows.back();
            last.ends_with_newline = false;
            std::size_t from_section =
                last.last > last.first ? glyphs[last.last - 1].section : (cut_at < n ? glyphs[cut_at].section : 0);
            Glyph e;
            std::size_t k = 0;
            e.code_point = next_scalar(job.wrap.overflow_character, k);
            fonts.need_glyph(glyph_font(sections[from_section].format), e.code_point);
            e.section = std::uint32_t(from_section);
            e.advance = section_fonts[from_section].advance(e.code_point) +
                        sections[from_section].format.extra_letter_spacing;
            // Drop glyphs from the end until the row and the ellipsis fit.
            auto row_width = [&](std::size_t first, std::size_t last_glyph) {
                float w = 0;
                for (std::size_t q = first; q < last_glyph; ++q) w += glyphs[q].leading + glyphs[q].advance;
                return w;
            };
            while (last.last > last.first &&
                   (glyphs[last.last - 1].space || row_width(last.first, last.last) + e.advance > max_width))
                --last.last;
            ellipsis = e;
        }
    }

    // Place the rows: glyph runs per section, row heights from the fonts or the sections' line
    // heights, baselines aligned across the fonts of a row.
    float top = 0;
    float widest = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RowSpan& span = rows[r];
        GalleyRow row;
        row.top = top;
        row.first_run = std::uint32_t(galley.runs.size());
        row.ends_with_newline = span.ends_with_newline;
        float height = 0, ascent = 0;
        auto account = [&](std::uint32_t section, bool draws) {
            const TextFormat& f = sections[section].format;
            const FontMetrics& m = section_metrics[section];
            height = std::max(height, f.line_height.value_or(m.row_height));
            if (draws || ascent == 0) ascent = std::max(ascent, m.ascent);
        };
        float x = 0;
        float content_right = 0;
        GalleyRun* run = nullptr;
        auto place = [&](const Glyph& g, bool made) {
            account(g.section, true);
            x += g.leading;
            if (!run || run->section != g.section || g.leading != 0) {
                GalleyRun next;
                next.section = g.section;
                next.begin = next.end = std::uint32_t(galley.text.size());
                next.x = x;
                next.leading_space = g.leading;
                galley.runs.push_back(next);
                run = &galley.runs.back();
                ++row.run_count;
            }
            if (g.code_point != 0) {
                if (made || g.code_point == replacement) hvx_core::utf8::append(galley.text, g.code_point);
                else galley.text.append(job.text, g.begin, g.end - g.begin);
            }
            run->end = std::uint32_t(galley.text.size());
            x += g.advance;
            run->width = x - run->x;
            if (!g.space) content_right = x;
        };
        for (std::size_t q = span.first; q < span.last; ++q) place(glyphs[q], false);
        if (ellipsis && r + 1 == rows.size()) place(*ellipsis, true);
        if (row.run_count == 0) {
            // An empty row is as high as the text around it.
            std::uint32_t section = span.first < n ? glyphs[span.first].section
                                    : n > 0       ? glyphs[n - 1].section
                                                  : 0;
            account(section, false);
        }
        row.width = content_right;
        row.height = height;
        row.baseline = ascent;
        top += height;
        widest = std::max(widest, row.width);
        galley.rows.push_back(row);
    }
    for (GalleyRow& row : galley.rows) {
        if (job.halign == HAlign::Center) row.x = (widest - row.width) / 2;
        else if (job.halign == HAlign::Right) row.x = widest - row.width;
    }
    galley.size = ImVec2(widest, top);
    return galley;
}

}  // namespace tessel_ui
