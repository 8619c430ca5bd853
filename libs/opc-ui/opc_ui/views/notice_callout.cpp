/*
 * Lays out a paragraph of differently styled segments and paints it beside an icon on a filled
 * panel. segments_job turns the segments into one text job through format_of; notice_callout adds
 * the wrap width, measures the result, reserves the space and paints. The measuring has to come
 * first, since the panel's height follows from the wrapped text.
 */
#include <opc_ui/views/notice_callout.hpp>

#include <tessel_ui/painter.hpp>

#include <algorithm>

namespace opc_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;

constexpr float body_size = 12;
constexpr float code_size = 11.5f;
constexpr float icon_size = 14;
const ImVec2 icon_cell{14, 18};
constexpr float icon_gap = 8;
constexpr float inner_x = 10;
constexpr float inner_y = 8;
constexpr float outer_x = 12;
constexpr float outer_top = 4;
constexpr float outer_bottom = 10;
constexpr float rounding = 6;

// MutedCode leaves the switch and shares the final return with values outside the enumerators.
// Emphasis takes the code colour, not the body colour.
tessel_ui::TextFormat format_of(SegmentStyle style, tessel_ui::Colour body, tessel_ui::Colour code, tessel_ui::Colour muted) {
    switch (style) {
    case SegmentStyle::Body: return tessel_ui::TextFormat::simple(FontId::proportional(body_size), body);
    case SegmentStyle::Code: return tessel_ui::TextFormat::simple(FontId::monospace(code_size), code);
    case SegmentStyle::Emphasis: return tessel_ui::TextFormat::simple(FontId{body_size, FontFamily::InterMedium}, code);
    case SegmentStyle::MutedCode: break;
    }
    return tessel_ui::TextFormat::simple(FontId::monospace(code_size), muted);
}

}  // namespace

// Segments are joined without a gap, so spaces between them must be part of their texts. The wrap
// width stays unset here and is the caller's to choose.
tessel_ui::TextJob segments_job(std::span<const TextSegment> segments, tessel_ui::Colour body, tessel_ui::Colour code,
                                tessel_ui::Colour muted) {
    tessel_ui::TextJob job;
    for (const TextSegment& s : segments) job.append(s.text, 0, format_of(s.style, body, code, muted));
    return job;
}

void notice_callout(tessel_ui::Ui& ui, std::string_view icon, std::span<const TextSegment> segments) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float outer_width = std::max(0.0f, ui.available_width() - 2 * outer_x);
    // With 400 available the panel is 400 - 24 = 376 wide and the text gets 376 - 20 - 14 - 8 =
    // 334. Both widths stop at 0 in a very narrow ui.
    const float text_width = std::max(0.0f, outer_width - 2 * inner_x - icon_cell.x - icon_gap);
    tessel_ui::TextJob job = segments_job(segments, c.text_secondary, c.text, c.text_muted);
    job.wrap.max_width = text_width;
    const auto galley = ui.fonts().layout(job);
    // The icon cell sets the least height: text of up to 18 gives 18 + 16 = 34.
    const float height = std::max(icon_cell.y, galley->size.y) + 2 * inner_y;

    ui.add_space(outer_top);
    const tessel_ui::Response row = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover);
    const tessel_ui::Rect panel({row.rect.min.x + outer_x, row.rect.min.y}, {row.rect.min.x + outer_x + outer_width, row.rect.max.y});
    // The allocated row spans the full width, so a copy narrowed to the panel is what gets
    // recorded.
    tessel_ui::Response recorded = row;
    recorded.rect = panel;
    ui.ctx().record("notice-callout", recorded);
    ui.add_space(outer_bottom);
    // Checked only after both outer gaps are added, so the callout takes the same height whether
    // or not it is painted.
    if (!ui.is_rect_visible(panel)) return;
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(panel, tessel_ui::Rounding(rounding), c.surface);
    const ImVec2 cell{panel.min.x + inner_x, panel.min.y + inner_y};
    p.glyph({cell.x + icon_cell.x / 2, cell.y + icon_cell.y / 2}, FontId{icon_size, FontFamily::Icons}, icon, c.text_muted);
    p.galley({cell.x + icon_cell.x + icon_gap, cell.y}, *galley, c.text_secondary);
}

}  // namespace opc_ui::views
