/*
 * Draws three kinds of list row in the same order: lay out the texts, allocate space from their
 * size, stop if the row is out of view, then paint. Value rows also have a measuring pair that
 * predicts their height without drawing. The prediction matches the drawn row only while both use
 * the same font, key gap, wrap width and height rule, which is why these sit in shared helpers and
 * constants.
 */
#include <tessel_ui/widgets/rows.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/detail/white.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

#include <hvx_core/utf8.hpp>

#include <imgui.h>

#include <algorithm>
#include <limits>

namespace tessel_ui::widgets {
namespace {

std::string_view tone_glyph(theme::Tone tone) {
    switch (tone) {
    case theme::Tone::Good: return icons::check_circle_2;
    case theme::Tone::Warn: return icons::alert_triangle;
    case theme::Tone::Bad: return icons::x_circle;
    case theme::Tone::Muted: return icons::clock;
    }
    // Reached only by a value outside the listed tones, which then looks like `Muted`.
    return icons::clock;
}

constexpr FontId row_font = FontId::monospace(12.5f);
constexpr float key_gap = 6;  // between the key's colon and the value

float row_indent(std::uint32_t depth) { return float(depth) * 16 + 26; }

// Leaves 10 points free at the right edge, plus whatever a note needs. At width 300 and depth 1
// this gives 300 - 42 - 10 = 248. The floor of 40 keeps deep rows in narrow panels from wrapping
// at zero or negative widths, at the price of text running past the edge.
float wrap_width(float width, std::uint32_t depth, float reserved) {
    return std::max(width - row_indent(depth) - 10 - reserved, 40.0f);
}

TextJob row_job(const theme::Colours& c, std::string_view key, std::string_view value, Colour value_colour, float wrap) {
    TextJob job;
    job.append(key, 0, TextFormat::simple(row_font, c.code_key));
    job.append(":", 0, TextFormat::simple(row_font, c.code_punctuation));
    job.append(value, key_gap, TextFormat::simple(row_font, value_colour));
    job.wrap.max_width = wrap;
    return job;
}

// Two points above and two below the text, matching the offset at which `value_row` paints it. A
// text 15 high gives 24, one 32 high gives 36.
float row_height(float text_height) { return std::max(text_height + 4, 24.0f); }

}  // namespace

// Independent of depth and panel width, so a caller can keep the result while those change, but
// not when the text or fonts do.
float value_row_line_width(Fonts& fonts, std::string_view key, std::string_view value) {
    const ScaledFont font = fonts.scaled(row_font);
    float x = 0;
    bool broken = false;
    // Summed glyph by glyph as the layout sums them, so that a text that fits here fits there.
    const auto add = [&](std::string_view text, float leading) {
        for (std::size_t i = 0; i < text.size();) {
            const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(text, i);
            i += step.length;
            // An invalid sequence is measured as the replacement character, and the index still
            // moves on by the decoded length.
            const char32_t c = step.valid ? step.value : 0xFFFD;
            if (c == '\r') continue;
            if (c == '\n') broken = true;
            // The gap belongs to the first measured glyph of a piece and is then cleared, so it
            // counts once.
            x += leading + font.advance(c);
            leading = 0;
        }
        // A value with no measurable glyph, such as an empty one, still contributes its gap of 6.
        if (leading != 0) x += leading;
    };
    add(key, 0);
    add(":", 0);
    add(value, key_gap);
    // Infinity never compares as fitting, so `value_row_height` lays out a text with a line break
    // in full, however wide the panel is.
    return broken ? std::numeric_limits<float>::infinity() : x;
}

// `line_width` must come from `value_row_line_width` for the same key and value; a stale one picks
// the wrong branch and the row gets a wrong height.
float value_row_height(Ui& ui, std::uint32_t depth, std::string_view key, std::string_view value, float line_width) {
    const float wrap = wrap_width(ui.available_width(), depth, 0);
    const theme::Colours& c = ui.colours();
    if (line_width <= wrap) return row_height(ui.fonts().layout(row_job(c, "0", "0", c.text, wrap))->size.y);
    return row_height(ui.fonts().layout(row_job(c, key, value, c.text, wrap))->size.y);
}

Response value_row(Ui& ui, std::uint32_t depth, std::string_view key, std::string_view value, Colour value_colour,
                   std::optional<std::string_view> note) {
    const theme::Colours& c = ui.colours();
    const float indent = row_indent(depth);
    GalleyRef note_galley;
    if (note) note_galley = ui.fonts().layout(TextJob::simple(*note, FontId::proportional(10.5f), c.text_muted));
    // The note's width and a gap of 8 come off the wrap width, so a long value wraps before it
    // reaches the note.
    const float reserved = note_galley ? note_galley->size.x + 8 : 0;
    const float width = ui.available_width();
    const GalleyRef galley = ui.fonts().layout(row_job(c, key, value, value_colour, wrap_width(width, depth, reserved)));
    const Response r = ui.allocate({width, row_height(galley->size.y)}, Sense::Hover);
    if (!r.visible) return r;
    const Painter painter = ui.painter();
    if (r.hovered) painter.rect_filled(r.rect, 0, c.faint);
    painter.galley({r.rect.min.x + indent, r.rect.min.y + 2}, *galley, c.text);
    // Centres the note in the 20 points below the top margin, so it stays beside the first line
    // when the value wraps.
    if (note_galley)
        painter.galley({r.rect.max.x - 10 - note_galley->size.x, r.rect.min.y + 2 + (20 - note_galley->size.y) / 2},
                       *note_galley, c.text_muted);
    return r;
}

Response status_item(Ui& ui, theme::Tone tone, std::optional<std::string_view> label) {
    const theme::Colours& c = ui.colours();
    GalleyRef galley;
    if (label) galley = ui.fonts().layout(TextJob::simple(*label, FontId::proportional(12), c.text));
    // Glyph 12, gap 5, then the label: a label 40 wide makes the item 57 wide. The label is
    // therefore painted from 17.
    const float width = galley ? galley->size.x + 5 + 12 : 12;
    const Response r = ui.allocate({width, 16}, Sense::Hover);
    if (!r.visible) return r;
    const Painter painter = ui.painter();
    const float middle = r.rect.centre().y;
    painter.glyph({r.rect.min.x + 6, middle}, 12, tone_glyph(tone), theme::tone_colour(c, tone));
    if (galley) painter.galley({r.rect.min.x + 17, middle - galley->size.y / 2}, *galley, c.text);
    return r;
}

Response choice_row(Ui& ui, Colour chip_colour, std::string_view chip_text, std::string_view title,
                    std::string_view hint, bool current) {
    const theme::Colours& c = ui.colours();
    const GalleyRef title_galley = ui.fonts().layout(TextJob::simple(title, FontId::proportional(13), c.text));
    const GalleyRef hint_galley = ui.fonts().layout(TextJob::simple(hint, FontId::proportional(11), c.text_muted));
    // Adds the title's start at 30, the gap of 6 before the hint, and 24 at the right, where the
    // dot goes. Title 120 and hint 60 need 240, so the minimum of 278 applies.
    float width = std::max(title_galley->size.x + 30 + 6 + hint_galley->size.x + 24, 278.0f);
    // A sizing pass must report the width the row needs by itself; stretching to the available
    // width would hide it.
    if (!ui.sizing_pass()) width = std::max(width, ui.available_width());
    Response r = ui.allocate({width, 28}, Sense::Click, title);
    const bool highlighted = row_highlight(ui, r);
    if (!r.visible) return r;

    const Painter painter = ui.painter();
    const Rect& rect = r.rect;
    const float middle = rect.centre().y;
    if (highlighted) {
        painter.rect_filled(rect, 5, c.accent);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    letter_tile(painter, Rect::from_min_size({rect.min.x + 8, middle - 7}, {14, 14}), chip_colour, chip_text, 1);
    const float title_x = rect.min.x + 30;
    // The layout had to come before the allocation, when the highlight was not yet known, so the
    // final colour is given at paint time.
    painter.galley_in({title_x, middle - title_galley->size.y / 2}, *title_galley, highlighted ? white : c.text);
    painter.galley_in({title_x + title_galley->size.x + 6, middle - hint_galley->size.y / 2}, *hint_galley,
                      highlighted ? white : c.text_muted);
    if (current) painter.circle_filled({rect.max.x - 11, middle}, 3, c.good);
    return r;
}

}  // namespace tessel_ui::widgets
