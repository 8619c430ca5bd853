/*
 * Draws the decoder page: a strip with the verdict on top, the remaining rows in a scroll area
 * below. decode_frame decodes the bytes on every call and hands the same rows to both parts. Both
 * rely on the first row being the verdict, and the strip takes its tone and glyph from is_failure,
 * which looks at the verdict's wording. Rewording a verdict can therefore change how it is drawn.
 */
#include <halvex/demo/decoder/view.hpp>

#include <halvex/demo/decoder/decode.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <span>

namespace halvex::demo::decode {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;

constexpr float danger_tint = 0.09f;

}  // namespace

void verdict_strip(Ui& ui, const Rows& rows, std::size_t byte_count) {
    const StripMetrics& m = strip_metrics;
    const auto& c = ui.colours();
    // rows must not be empty: front() on an empty vector is undefined.
    const std::string& verdict = rows.front().value;
    const bool failure = is_failure(verdict);
    const tessel_ui::Colour tone = failure ? c.bad : c.link;

    const float width = ui.available_width();
    const float content_width = std::max(0.0f, width - m.margin_left - m.margin_right);
    const float text_x = m.glyph_size + m.glyph_gap;
    const FontId font = FontId::proportional(m.text_size);
    TextJob job = TextJob::single(verdict, TextFormat::simple(font, c.text));
    job.append(::fmt::format(" · {} bytes · demo decoder: header fields only", byte_count), verdict.empty() ? 0 : m.caption_gap,
               TextFormat::simple(font, c.text_secondary));
    // At a width of 480 the margins take 20 and the glyph with its gap 22, leaving 438 for the
    // text. Below 480 no limit is set; the line stays on one row and is clipped at the content's
    // edge.
    if (width >= m.wrap_from_width) job.wrap.max_width = std::max(1.0f, content_width - text_x);
    const tessel_ui::GalleyRef text = ui.fonts().layout(job);

    const float content_height = std::max(m.min_content_height, text->size.y);
    // The text is laid out first because its height decides the strip's: one short row gives 28 +
    // 2 * 4 = 36, and wrapped text may make it taller.
    const Rect strip = ui.allocate({width, content_height + 2 * m.margin_y}, tessel_ui::Sense::Hover).rect;
    const auto painter = ui.painter().with_clip(strip);
    if (failure) painter.rect_filled(strip, 0, tessel_ui::chrome::mix(c.bad, c.panel, danger_tint));
    const Rect content({strip.min.x + m.margin_left, strip.min.y + m.margin_y},
                       {strip.max.x - m.margin_right, strip.max.y - m.margin_y});
    const float text_top = content.min.y + (content_height - text->size.y) / 2;
    // The glyph stays beside the first row of a wrapped line.
    const float first_row = text->rows.empty() ? text->size.y : text->rows.front().height;
    const float glyph_centre = text->rows.size() > 1 ? text_top + first_row / 2 : content.centre().y;
    painter.glyph({content.min.x + m.glyph_size / 2, glyph_centre}, tessel_ui::theme::icons(m.glyph_size),
                  failure ? icons::x_circle : icons::info, tone);
    painter.with_clip(content).galley({content.min.x + text_x, text_top}, *text, c.text);
    // Half a point above the bottom edge, so that the one-point line lies wholly inside the
    // strip's clip.
    painter.hline(strip.min.x, strip.max.x, strip.max.y - 0.5f, tessel_ui::Stroke{1, c.border});
}

void decode_frame(Ui& ui, std::string_view decoder_id, Bytes bytes) {
    const Rows rows = decode(decoder_id, bytes);
    ui.set_spacing({0, 0});
    verdict_strip(ui, rows, bytes.size());
    tessel_ui::widgets::scroll_area(ui, "demo-decoder-fields", [&](Ui& body) {
        // The first row is already in the strip. subspan(1) needs at least one row, which decode
        // has to deliver.
        header_fields(body, std::span<const Row>(rows).subspan(1));
    });
}

}  // namespace halvex::demo::decode
