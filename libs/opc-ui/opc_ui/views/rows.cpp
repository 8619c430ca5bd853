#include <opc_ui/views/rows.hpp>

#include <opc_ui/views/icon_label_row.hpp>

#include <tessel_ui/painter.hpp>

#include <algorithm>

namespace opc_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextFormat;

constexpr float rule_height = 23;
constexpr float caption_left = 10;
constexpr float value_left = 124;
constexpr float value_right_gap = 8;
constexpr float caption_size = 11;

constexpr float hint_size = 11;
constexpr float hint_margin_x = 12;
constexpr float hint_margin_top = 6;
constexpr float hint_margin_bottom = 4;
const ImVec2 hint_icon_cell{12, 14};
constexpr float hint_icon_size = 12;
constexpr float hint_gap = 6;

float centred_top(const tessel_ui::Rect& row, float height) { return row.centre().y - height / 2; }

}  // namespace

void captioned_rule(tessel_ui::Ui& ui, std::string_view caption, tessel_ui::TextJob value,
                    const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    const tessel_ui::Response row = ui.allocate({width, rule_height}, tessel_ui::Sense::Hover, "captioned-rule");
    if (!row.visible) return;
    const tessel_ui::Painter p = ui.painter();
    // Half a point down, then onto the pixel centre nearest to it: the hairline stays one pixel thick.
    p.hline(row.rect.min.x, row.rect.max.x, row.rect.min.y + 0.5f, tessel_ui::Stroke{1, colours.divider});
    const auto caption_galley =
        ui.fonts().layout(tessel_ui::TextJob::simple(caption, FontId::proportional(caption_size), colours.text_secondary));
    p.galley({row.rect.min.x + caption_left, centred_top(row.rect, caption_galley->size.y)}, *caption_galley,
             colours.text_secondary);
    if (value.sections.empty()) return;
    value.wrap.max_rows = 1;
    value.wrap.overflow_character = "\u2026";
    value.wrap.break_anywhere = true;
    value.wrap.max_width = std::max(0.0f, width - value_left - value_right_gap);
    const auto value_galley = ui.fonts().layout(value);
    p.galley({row.rect.min.x + value_left, centred_top(row.rect, value_galley->size.y)}, *value_galley, colours.text);
}

void hint_line(tessel_ui::Ui& ui, std::string_view icon, std::span<const HintSegment> segments, bool warning,
               const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Colour plain = warning ? colours.bad : colours.text_muted;
    const tessel_ui::Colour mono = warning ? colours.bad : colours.text_secondary;
    tessel_ui::TextJob job;
    for (const HintSegment& s : segments)
        job.append(s.text, 0,
                   s.mono ? TextFormat::simple(FontId{hint_size, FontFamily::MonoMedium}, mono)
                          : TextFormat::simple(FontId::proportional(hint_size), plain));
    const float width = ui.available_width();
    job.wrap.max_width = std::max(0.0f, width - 2 * hint_margin_x - hint_icon_cell.x - hint_gap);
    const auto galley = ui.fonts().layout(job);
    // An empty job still lays out one empty row: without segments only the icon cell counts.
    const float content_height = job.sections.empty() ? hint_icon_cell.y : std::max(hint_icon_cell.y, galley->size.y);
    const tessel_ui::Response row =
        ui.allocate({width, hint_margin_top + content_height + hint_margin_bottom}, tessel_ui::Sense::Hover, "hint-line");
    if (!row.visible) return;
    const tessel_ui::Painter p = ui.painter();
    const ImVec2 cell{row.rect.min.x + hint_margin_x, row.rect.min.y + hint_margin_top};
    p.glyph({cell.x + hint_icon_cell.x / 2, cell.y + hint_icon_cell.y / 2}, FontId{hint_icon_size, FontFamily::Icons}, icon, plain);
    if (!job.sections.empty()) p.galley({cell.x + hint_icon_cell.x + hint_gap, cell.y}, *galley, plain);
}

void notice_line(tessel_ui::Ui& ui, std::uint8_t kind, tessel_ui::Colour icon_colour, std::string_view title,
                 std::string_view detail, const tessel_ui::theme::Colours& colours) {
    icon_label_row(IconLabelRow{kind, icon_colour, title, &colours, detail}, ui, true);
}

}  // namespace opc_ui::views
