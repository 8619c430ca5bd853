/*
 * Lays out the result lines of a write and paints them in one rounded box. All texts are laid out
 * first, because the box's height must be known before its space is allocated; the painting pass
 * then reuses the same galleys. A line's tone picks its glyph and that glyph's colour, while each
 * span's style picks its font and ink.
 */
#include <opc_ui/dialogs/notice_list.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <vector>

namespace opc_ui::dialogs {

namespace {

using operations::LineTone;
using operations::SpanStyle;
using tessel_ui::FontFamily;
using tessel_ui::FontId;

constexpr float margin = 10;
constexpr float row_gap = 6;
constexpr float glyph_width = 14;
constexpr float glyph_height = 18;
constexpr float glyph_gap = 8;
constexpr float notice_text_size = 12;
constexpr float code_size = 11.5f;
constexpr float corner_radius = 6;

struct ToneLook {
    std::string_view glyph;
    tessel_ui::Colour colour;
};

ToneLook tone_look(LineTone tone, const tessel_ui::theme::Colours& c) {
    namespace icons = tessel_ui::icons;
    switch (tone) {
    case LineTone::Success: return {icons::check_circle_2, c.good};
    case LineTone::Warning: return {icons::alert_triangle, c.warn};
    case LineTone::Failure: return {icons::x_circle, c.bad};
    // Neutral leaves the switch for the return below. With no default label, a compiler that
    // checks enum switches can point out a tone added later.
    case LineTone::Neutral: break;
    }
    return {icons::refresh_cw, c.link};
}

tessel_ui::TextFormat span_format(SpanStyle style, const tessel_ui::theme::Colours& c) {
    switch (style) {
    case SpanStyle::Value: return tessel_ui::TextFormat::simple(FontId::monospace(code_size), c.text);
    case SpanStyle::Code: return tessel_ui::TextFormat::simple(FontId::monospace(code_size), c.text_muted);
    case SpanStyle::Verdict: return tessel_ui::TextFormat::simple(FontId{notice_text_size, FontFamily::InterMedium}, c.text);
    case SpanStyle::Plain: break;
    }
    return tessel_ui::TextFormat::simple(FontId::proportional(notice_text_size), c.text);
}

}  // namespace

tessel_ui::TextJob notice_spans_job(const operations::ResultLine& line, const tessel_ui::theme::Colours& palette, float width) {
    tessel_ui::TextJob job;
    // A very narrow parent makes the width negative: 30 points less margins, glyph and gap is -12,
    // which becomes 0 here.
    job.wrap.max_width = std::max(0.0f, width);
    for (const operations::ResultSpan& span : line.spans) job.append(span.text, 0, span_format(span.style, palette));
    return job;
}

void notice_list(tessel_ui::Ui& ui, std::span<const operations::ResultLine> lines, std::string_view id) {
    // Must come before the height sum, where size() - 1 would wrap around for an empty list.
    if (lines.empty()) return;
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    const float text_width = width - 2 * margin - glyph_width - glyph_gap;
    std::vector<tessel_ui::GalleyRef> galleys;
    // Margins and the gaps between rows; the loop adds the rows. Three rows of 18 give 20 + 12 +
    // 54 = 86.
    float height = 2 * margin + row_gap * static_cast<float>(lines.size() - 1);
    for (const operations::ResultLine& line : lines) {
        galleys.push_back(ui.fonts().layout(notice_spans_job(line, c, text_width)));
        height += std::max(glyph_height, galleys.back()->size.y);
    }
    const tessel_ui::Response box = ui.allocate({width, height}, tessel_ui::Sense::Hover, id);
    // The space is already taken at this point, so a list scrolled out of view keeps its height.
    if (!ui.is_rect_visible(box.rect)) return;
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(box.rect, tessel_ui::Rounding(corner_radius), c.surface);
    float y = box.rect.min.y + margin;
    const float x = box.rect.min.x + margin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ToneLook look = tone_look(lines[i].tone, c);
        p.glyph({x + glyph_width / 2, y + glyph_height / 2}, FontId{glyph_width, FontFamily::Icons}, look.glyph, look.colour);
        // A text lower than the glyph cell is centred on it, so 14 points of text move down by 2;
        // a taller one starts at the row's top.
        const float text_y = y + std::max(0.0f, (glyph_height - galleys[i]->size.y) / 2);
        p.galley({x + glyph_width + glyph_gap, text_y}, *galleys[i], c.text);
        // The same row height as in the sum above; if the two differ, the rows no longer fill the
        // box exactly.
        y += std::max(glyph_height, galleys[i]->size.y) + row_gap;
    }
}

}  // namespace opc_ui::dialogs
