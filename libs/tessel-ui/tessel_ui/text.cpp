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

namespace {

// The job's sections, one covering the whole text when it has none, with each one's font looked up once.
struct Sections {
    std::vector<TextSection> sections;
    std::vector<ScaledFont> fonts;
    std::vector<FontMetrics> metrics;
};

Sections sections_of(Fonts& fonts, const TextJob& job) {
    Sections out;
    out.sections = job.sections;
    if (out.sections.empty()) out.sections.push_back({0, 0, job.text.size(), TextFormat{}});
    out.fonts.reserve(out.sections.size());
    for (const TextSection& s : out.sections) {
        const FontId id = glyph_font(s.format);
        out.fonts.push_back(fonts.scaled(id));
        out.metrics.push_back(out.fonts.back().metrics(id.size));
    }
    return out;
}

// Glyphs of every section, in order; sections are clamped into the text and never overlap.
std::vector<Glyph> glyphs_of(Fonts& fonts, const TextJob& job, const Sections& sections) {
    std::vector<Glyph> glyphs;
    std::size_t floor = 0;
    for (std::size_t si = 0; si < sections.sections.size(); ++si) {
        const TextSection& s = sections.sections[si];
        std::size_t i = std::clamp(s.begin, floor, job.text.size());
        const std::size_t end = std::clamp(s.end, i, job.text.size());
        floor = end;
        const ScaledFont& font = sections.fonts[si];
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
    return glyphs;
}

// Rows: greedy, breaking after white space where possible, else anywhere. White space that
// overflows hangs past the row's end and does not count towards its width.
std::vector<RowSpan> break_rows(const std::vector<Glyph>& glyphs, const TextWrap& wrap) {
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
            if (x + w > wrap.max_width && j > row.first && !g.space) {
                if (!wrap.break_anywhere && last_break > row.first) j = last_break;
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
        return rows;
    }
}

// What cutting the rows at max_rows left: whether text was cut off and the overflow character
// that ends the last row kept.
struct Elision {
    bool elided = false;
    std::optional<Glyph> ellipsis;
};

float glyphs_width(const std::vector<Glyph>& glyphs, std::size_t first, std::size_t last) {
    float w = 0;
    for (std::size_t q = first; q < last; ++q) w += glyphs[q].leading + glyphs[q].advance;
    return w;
}

// Rows past max_rows are cut off; the last row kept ends in the overflow character, dropping
// glyphs from its end until the row and the character fit.
Elision elide(Fonts& fonts, const TextWrap& wrap, const Sections& sections, const std::vector<Glyph>& glyphs,
              std::vector<RowSpan>& rows) {
    Elision out;
    if (rows.size() <= wrap.max_rows) return out;
    const std::size_t n = glyphs.size();
    const std::size_t cut_at = wrap.max_rows > 0 ? rows[wrap.max_rows - 1].last : 0;
    rows.resize(wrap.max_rows);
    out.elided = true;
    if (rows.empty() || wrap.overflow_character.empty()) return out;
    RowSpan& last = rows.back();
    last.ends_with_newline = false;
    const std::size_t from_section =
        last.last > last.first ? glyphs[last.last - 1].section : (cut_at < n ? glyphs[cut_at].section : 0);
    const TextFormat& format = sections.sections[from_section].format;
    Glyph e;
    std::size_t k = 0;
    e.code_point = next_scalar(wrap.overflow_character, k);
    fonts.need_glyph(glyph_font(format), e.code_point);
    e.section = std::uint32_t(from_section);
    e.advance = sections.fonts[from_section].advance(e.code_point) + format.extra_letter_spacing;
    while (last.last > last.first &&
           (glyphs[last.last - 1].space || glyphs_width(glyphs, last.first, last.last) + e.advance > wrap.max_width))
        --last.last;
    out.ellipsis = e;
    return out;
}

// Lays one row's glyphs into the galley: glyph runs per section, the row's height from the fonts
// or the sections' line heights, its baseline aligned across the fonts of the row.
class RowPlacer {
public:
    RowPlacer(Galley& galley, const std::string& source, const Sections& sections, float top)
        : galley_(galley), source_(source), sections_(sections) {
        row_.top = top;
        row_.first_run = std::uint32_t(galley.runs.size());
    }

    void place(const Glyph& g, bool made) {
        account(g.section, true);
        x_ += g.leading;
        if (!run_ || run_->section != g.section || g.leading != 0) {
            GalleyRun next;
            next.section = g.section;
            next.begin = next.end = std::uint32_t(galley_.text.size());
            next.x = x_;
            next.leading_space = g.leading;
            galley_.runs.push_back(next);
            run_ = &galley_.runs.back();
            ++row_.run_count;
        }
        if (g.code_point != 0) {
            if (made || g.code_point == replacement) hvx_core::utf8::append(galley_.text, g.code_point);
            else galley_.text.append(source_, g.begin, g.end - g.begin);
        }
        run_->end = std::uint32_t(galley_.text.size());
        x_ += g.advance;
        run_->width = x_ - run_->x;
        if (!g.space) content_right_ = x_;
    }

    // The finished row; an empty one is as high as the text of `section` around it.
    GalleyRow finish(bool ends_with_newline, std::uint32_t section) {
        if (row_.run_count == 0) account(section, false);
        row_.ends_with_newline = ends_with_newline;
        row_.width = content_right_;
        row_.height = height_;
        row_.baseline = ascent_;
        return row_;
    }

private:
    void account(std::uint32_t section, bool draws) {
        const TextFormat& f = sections_.sections[section].format;
        const FontMetrics& m = sections_.metrics[section];
        height_ = std::max(height_, f.line_height.value_or(m.row_height));
        if (draws || ascent_ == 0) ascent_ = std::max(ascent_, m.ascent);
    }

    Galley& galley_;
    const std::string& source_;
    const Sections& sections_;
    GalleyRow row_;
    GalleyRun* run_ = nullptr;
    float x_ = 0, content_right_ = 0, height_ = 0, ascent_ = 0;
};

void place_rows(Galley& galley, const TextJob& job, const Sections& sections, const std::vector<Glyph>& glyphs,
                const std::vector<RowSpan>& rows, const std::optional<Glyph>& ellipsis) {
    const std::size_t n = glyphs.size();
    float top = 0;
    float widest = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RowSpan& span = rows[r];
        RowPlacer placer(galley, job.text, sections, top);
        for (std::size_t q = span.first; q < span.last; ++q) placer.place(glyphs[q], false);
        if (ellipsis && r + 1 == rows.size()) placer.place(*ellipsis, true);
        const std::uint32_t section = span.first < n ? glyphs[span.first].section : n > 0 ? glyphs[n - 1].section : 0;
        const GalleyRow row = placer.finish(span.ends_with_newline, section);
        top += row.height;
        widest = std::max(widest, row.width);
        galley.rows.push_back(row);
    }
    for (GalleyRow& row : galley.rows) {
        if (job.halign == HAlign::Center) row.x = (widest - row.width) / 2;
        else if (job.halign == HAlign::Right) row.x = widest - row.width;
    }
    galley.size = ImVec2(widest, top);
}

}  // namespace

Galley layout(Fonts& fonts, const TextJob& job) {
    Galley galley;
    const Sections sections = sections_of(fonts, job);
    galley.formats.reserve(sections.sections.size());
    for (const TextSection& s : sections.sections) galley.formats.push_back(s.format);
    const std::vector<Glyph> glyphs = glyphs_of(fonts, job, sections);
    std::vector<RowSpan> rows = break_rows(glyphs, job.wrap);
    const Elision elision = elide(fonts, job.wrap, sections, glyphs, rows);
    galley.elided = elision.elided;
    place_rows(galley, job, sections, glyphs, rows, elision.ellipsis);
    return galley;
}

}  // namespace tessel_ui
