/*
 * Colours YAML-like text by simple marks on each line, and lays out a strip of notes with icons.
 * `yaml_tokens` splits the text and has each line classified on its own, with nothing carried over
 * to the next; `highlight` then joins the tokens and the gaps between them into one text job.
 * Token offsets are bytes into the whole text, so tokens must be used with the text they came
 * from. The notes strip is independent of this: it measures, then allocates, then paints.
 */
#include <tessel_ui/widgets/docview.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <limits>

namespace tessel_ui::widgets::docview {
namespace {

// The length of the Unicode white-space character at `i`, or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
    // An invalid byte sequence counts as no white space, so it ends the indentation.
    const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(s, i);
    return step.valid && hvx_core::unicode::is_white_space(step.value) ? step.length : 0;
}

// Appends the tokens of the line in [begin, end), in ascending order. For "- name: 12" at offset 0
// they are punctuation 0-2, key 2-6, punctuation 6-7 and number 7-10, the last including the space
// before the value. A blank line adds nothing.
void line_tokens(std::string_view text, std::size_t begin, std::size_t end, std::vector<Token>& out) {
    while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
    std::size_t p = begin;
    while (p < end) {
        // The view is cut at `end` but starts at 0, so `p` stays an offset into the whole text and
        // decoding can't run past the line.
        const std::size_t n = white_space_at(text.substr(0, end), p);
        if (n == 0) break;
        p += n;
    }
    if (p >= end) return;
    // Only a '#' that comes first makes a comment; a later one stays part of the value.
    if (text[p] == '#') {
        out.push_back({p, end, TokenKind::Comment});
        return;
    }
    if (end - p >= 2 && text[p] == '-' && text[p + 1] == ' ') {
        out.push_back({p, p + 2, TokenKind::Punctuation});
        p += 2;
    }
    const std::string_view rest = text.substr(p, end - p);
    // The first colon followed by a space splits the line: "a: b: c" has the key "a" and the value
    // "b: c", while "a:b" stays plain.
    const std::size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) {
        // A line of just "- " gets here with nothing left, and `back()` needs at least one
        // character.
        if (rest.empty()) return;
        if (rest.back() == ':') {
            if (rest.size() > 1) out.push_back({p, end - 1, TokenKind::Key});
            out.push_back({end - 1, end, TokenKind::Punctuation});
        } else {
            out.push_back({p, end, TokenKind::Plain});
        }
        return;
    }
    if (colon > 0) out.push_back({p, p + colon, TokenKind::Key});
    out.push_back({p + colon, p + colon + 1, TokenKind::Punctuation});
    // With nothing after the colon and its space there is no value token; the space is later
    // filled in as a gap.
    if (colon + 2 < rest.size()) {
        // The first character alone decides for the whole value: "12 apples" is a number, "-5" a
        // string.
        const char first = rest[colon + 2];
        const TokenKind kind = first >= '0' && first <= '9' ? TokenKind::Number
                               : first == '{'               ? TokenKind::Punctuation
                                                            : TokenKind::String;
        out.push_back({p + colon + 1, end, kind});
    }
}

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. The text's
// end counts as a boundary.
bool on_boundary(std::string_view text, std::size_t offset) {
    return offset >= text.size() || (std::uint8_t(text[offset]) & 0xc0) != 0x80;
}

}  // namespace

Colour token_colour(const theme::Colours& c, TokenKind kind) {
    switch (kind) {
    case TokenKind::Key: return c.code_key;
    case TokenKind::String: return c.code_string;
    case TokenKind::Number: return c.code_number;
    case TokenKind::Keyword: return c.code_keyword;
    case TokenKind::Punctuation: return c.code_punctuation;
    case TokenKind::Comment: return c.code_comment;
    case TokenKind::Plain: return c.text;
    case TokenKind::Secondary: return c.text_secondary;
    case TokenKind::Function: return c.code_function;
    case TokenKind::String2: return c.code_string;
    case TokenKind::Key2: return c.code_key;
    case TokenKind::Keyword2: return c.code_keyword;
    case TokenKind::Number2: return c.code_number;
    case TokenKind::Good: return c.good;
    case TokenKind::Muted: return c.text_muted;
    }
    // Reached only by a value that matches no case.
    return c.text;
}

std::vector<Token> yaml_tokens(std::string_view text) {
    std::vector<Token> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t nl = text.find('\n', begin);
        // The line feed belongs to its line, so `begin` advances even over an empty one.
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        line_tokens(text, begin, end, out);
        begin = end;
    }
    return out;
}

// Each byte of the text enters the job once, coloured by its token or else as plain text. `p` is
// how far the text has been appended, so tokens must come in ascending order.
TextJob highlight(std::string_view text, std::span<const Token> tokens, FontId font, std::optional<float> line_height,
                  const theme::Colours& colours) {
    TextJob job;
    job.wrap = TextWrap{};
    job.wrap.max_width = std::numeric_limits<float>::infinity();
    job.wrap.max_rows = std::numeric_limits<std::size_t>::max();
    auto format = [&](Colour colour) {
        TextFormat f = TextFormat::simple(font, colour);
        f.line_height = line_height;
        return f;
    };
    std::size_t p = 0;
    for (const Token& t : tokens) {
        const std::size_t start = std::min(t.start, text.size());
        const std::size_t end = std::min(t.end, text.size());
        // An overlapping, reversed or character-splitting token is skipped, and its bytes not yet
        // appended go into the next gap. With tokens 2-4 and 3-6 in ten bytes, 0-2 is plain, 2-4
        // coloured and 4-10 plain.
        if (start < p || end < start || !on_boundary(text, start) || !on_boundary(text, end)) continue;
        if (start > p) job.append(text.substr(p, start - p), 0, format(colours.text));
        job.append(text.substr(start, end - start), 0, format(token_colour(colours, t.kind)));
        p = end;
    }
    if (p < text.size()) job.append(text.substr(p), 0, format(colours.text));
    return job;
}

// Returns the fine count first, then the hints. Other kinds are in neither number.
std::pair<std::size_t, std::size_t> count_kinds(std::span<const Note> notes) {
    const auto fine = std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.kind == NoteKind::Fine; });
    const auto hints = std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.kind == NoteKind::Hint; });
    return {std::size_t(fine), std::size_t(hints)};
}

// The rows are placed before space is allocated, because the height depends on how the notes wrap.
// With an inner width of 200, items 120 and 90 wide and 16 high don't fit side by side (136 + 90 =
// 226), so the second goes to y = 20 and the bar is 20 + 16 + 14 = 50 high.
void notes_bar(Ui& ui, std::span<const Note> notes) {
    if (notes.empty()) return;
    const theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    const float inner = std::max(width - 24, 0.0f);
    struct Row {
        GalleyRef text;
        std::string_view icon;
        Colour icon_colour;
        Colour text_colour;
        ImVec2 at;    // relative to the inner area's top-left corner
        ImVec2 size;
    };
    std::vector<Row> rows;
    float x = 0, y = 0, line_h = 0;
    for (const Note& n : notes) {
        Row row;
        switch (n.kind) {
        case NoteKind::Fine: row.icon = icons::check_circle_2, row.icon_colour = c.good, row.text_colour = c.text_secondary; break;
        case NoteKind::Hint: row.icon = icons::info, row.icon_colour = c.link, row.text_colour = c.text_secondary; break;
        case NoteKind::Warning: row.icon = icons::alert_triangle, row.icon_colour = c.warn, row.text_colour = c.text; break;
        default: row.icon = icons::x_circle, row.icon_colour = c.bad, row.text_colour = c.text; break;
        }
        // 17 is the icon's share, matching the text's offset when painted. The minimum of 1 keeps
        // the wrap width positive in a very narrow ui.
        row.text = ui.fonts().layout(TextJob::simple(n.text, FontId::proportional(12), row.text_colour, std::max(inner - 17, 1.0f)));
        row.size = {row.text->size.x + 17, std::max(row.text->size.y, 16.0f)};
        // Without `x > 0`, a note wider than the bar would leave an empty row above itself when it
        // comes first.
        if (x > 0 && x + row.size.x > inner) {
            x = 0;
            y += line_h + 4;
            line_h = 0;
        }
        row.at = {x, y};
        x += row.size.x + 16;
        line_h = std::max(line_h, row.size.y);
        rows.push_back(std::move(row));
    }
    // 14 is the margin of 7 above and below; the painting origin uses the same 7.
    const float height = y + line_h + 14;
    const Response r = ui.allocate({width, height}, Sense::Hover, "notes-bar");
    const Painter p = ui.painter();
    // The space is taken even when the bar is out of view, so the layout below doesn't shift; only
    // the painting of the notes is skipped.
    if (r.visible) {
        const ImVec2 origin{r.rect.min.x + 12, r.rect.min.y + 7};
        for (const Row& row : rows) {
            const float left = origin.x + row.at.x;
            // Icon and text share this middle line: a text 12 high in a row of 16 starts 2 below
            // the row's top.
            const float centre = origin.y + row.at.y + row.size.y / 2;
            p.glyph({left + 6, centre}, 12, row.icon, row.icon_colour);
            p.galley({left + 17, centre - row.text->size.y / 2}, *row.text, row.text_colour);
        }
    }
    p.hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, {1, c.border});
}

}  // namespace tessel_ui::widgets::docview
