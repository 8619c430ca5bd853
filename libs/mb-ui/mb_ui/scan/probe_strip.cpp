#include <mb_ui/scan/probe_strip.hpp>

#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/traffic/frame_list.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>

#include <algorithm>

namespace mb_ui::scan::ranges {

using tessel_ui::FontId;
using tessel_ui::Rect;

ProbePalette ProbePalette::of(const tessel_ui::theme::Colours& theme) {
    // The Modbus roles the toolkit's theme has no name for come from the frame views' palette.
    const auto modbus = traffic::ListPalette::of(theme.dark);
    return {theme.panel, theme.surface, theme.border, theme.text, theme.text_secondary, theme.text_muted,
            theme.accent, modbus.green, modbus.amber, modbus.number, modbus.function};
}

std::optional<BarExtent> bar_extent(float x0, float width, std::uint16_t span, std::uint16_t first, std::uint16_t last) {
    const float per_address = width / float(std::max<std::uint16_t>(span, 1));
    const float right = x0 + width;
    const float xs = x0 + float(first) * per_address;
    if (xs >= right) return std::nullopt;
    const float xe = std::min(std::max(x0 + (float(last) + 1) * per_address, xs + strip::min_bar_width), right);
    return BarExtent{xs, xe};
}

std::vector<float> hatch_starts(const BarExtent& bar, float bar_height) {
    std::vector<float> out;
    for (float x = bar.x0 - bar_height; x < bar.x1; x += strip::hatch_spacing) out.push_back(x);
    return out;
}

std::array<AxisMark, 5> axis_marks(std::uint16_t span) {
    const std::uint16_t quarter = span / 4;
    return {{{0, 0},
             {quarter, 1},
             {static_cast<std::uint16_t>(span / 2), 1},
             {static_cast<std::uint16_t>(quarter * 3), 1},
             {static_cast<std::uint16_t>(span == 0 ? 0 : span - 1), 2}}};
}

namespace {

// The table's name, then its function code 5 points further, vertically centred on the row.
void paint_label(const tessel_ui::Painter& painter, RegisterKind table, const ProbePalette& p, float x, float cy) {
    tessel_ui::TextJob job;
    job.append(table_info(table).name, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), p.secondary));
    job.append(function_text(table), 5, tessel_ui::TextFormat::simple(FontId::proportional(12), p.muted));
    const auto galley = painter.fonts().layout(job);
    painter.galley({x, cy - galley->size.y / 2}, *galley, p.secondary);
}

void paint_bar(const tessel_ui::Painter& painter, const Rect& bar, bool in_map, const ProbePalette& p) {
    if (in_map) {
        painter.rect_filled(bar, strip::bar_radius, p.accent);
        return;
    }
    painter.rect_filled(bar, strip::bar_radius, p.amber.multiply(0.45f));
    const auto clipped = painter.with_clip(bar);
    const float h = bar.height();
    for (const float x : hatch_starts({bar.min.x, bar.max.x}, h))
        clipped.line_segment({x, bar.max.y}, {x + h, bar.min.y}, {strip::hatch_width, p.amber});
}

}  // namespace

void paint_strip(tessel_ui::Ui& ui, std::span<const RangeHit> findings, const ProbePalette& p, std::uint16_t span,
                 const mb_core::Map* map, mb_core::Notation notation) {
    ui.set_spacing({0, strip::row_gap});
    span = std::max<std::uint16_t>(span, 1);
    for (const RegisterKind table : display_order) {
        const auto found = findings_of_table(findings, table);
        const auto row = ui.allocate({ui.available_width(), strip::row_height}, tessel_ui::Sense::Hover);
        if (!row.visible) continue;
        const auto painter = ui.painter();
        const float cy = row.rect.centre().y;
        paint_label(painter, table, p, row.rect.min.x, cy);
        const float x0 = row.rect.min.x + strip::label_width;
        const float width = std::max(row.rect.max.x - x0, 0.0f);
        const Rect track({x0, cy - strip::bar_half_height}, {x0 + width, cy + strip::bar_half_height});
        painter.rect_filled(track, strip::track_radius, p.strong.multiply(0.06f));
        for (const auto& r : found.ranges) {
            const auto bar = bar_extent(x0, width, span, r.first, r.last);
            if (!bar) continue;
            const bool in_map = map && missing_count(map, table, r.first, r.last) == 0;
            paint_bar(painter, Rect({bar->x0, track.min.y}, {bar->x1, track.max.y}), in_map, p);
        }
        if (found.ranges.empty() && found.exception)
            views::paint_text_at(painter.with_clip(track), 0, exception_text(*found.exception), FontId::proportional(10.5f), p.muted,
                                 x0 + strip::exception_inset, cy);
    }
    const auto axis = ui.allocate({ui.available_width(), strip::row_height}, tessel_ui::Sense::Hover);
    if (!axis.visible) return;
    const auto painter = ui.painter();
    const float x0 = axis.rect.min.x + strip::label_width;
    const float width = axis.rect.max.x - x0;
    for (const auto& mark : axis_marks(span))
        views::paint_text_at(painter, mark.alignment, mb_core::format_address(mark.address, RegisterKind::Holding, notation),
                             FontId::monospace(10.5f), p.muted, x0 + float(mark.address) * width / float(span),
                             axis.rect.centre().y);
}

}  // namespace mb_ui::scan::ranges
