#include <tessel_ui/widgets/grid.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/grid_body.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets::grid {
namespace {

FontId cell_font(std::uint8_t font) {
    switch (font) {
    case 1: return theme::mono_medium(12.5f);
    case 2: return FontId::proportional(13);
    default: return FontId::monospace(12.5f);
    }
}

// The column under the pointer for a double click.
std::size_t column_at(std::span<const float> widths, const detail::GridRow& row, bool pinned) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&mouse) || widths.empty()) return 0;
    if (pinned && mouse.x < row.visible.min.x + widths[0]) return 0;
    float right = row.content_left;
    for (std::size_t j = 0; j < widths.size(); ++j) {
        right += widths[j];
        if (right > mouse.x) return j;
    }
    return widths.size() - 1;
}

}  // namespace

GridOutput show(Ui& ui, Id grid_id, Id scroll_id, std::span<const GridColumn> columns, std::size_t rows,
                std::optional<std::size_t> selected, std::optional<std::size_t> scroll_to, bool pin_first_column,
                const CellFn& cell_fn, const ContextMenuFn& context_menu) {
    detail::GridSpec spec;
    spec.grid_id = grid_id;
    spec.scroll_id = scroll_id;
    spec.columns = columns;
    spec.rows = rows;
    spec.selected = selected;
    spec.scroll_to = scroll_to;
    spec.pinned_first = pin_first_column && !columns.empty();
    const theme::Colours& c = ui.colours();
    std::optional<std::size_t> double_column;
    GridOutput out = detail::grid_frame(ui, spec, [&](Ui& body, const detail::GridRow& row, std::span<const float> widths) {
        const Painter painter = body.painter();
        const Response& r = *row.response;
        if (r.double_clicked || (r.clicked && !double_column)) double_column = column_at(widths, row, spec.pinned_first);
        float x = row.content_left;
        const auto fill = [&](std::size_t j, const Rect& rect, Colour text) {
            GridCell gc;
            gc.text_colour = text;
            gc.suffix_colour = c.text_muted;
            if (cell_fn) cell_fn(row.index, j, gc);
            cell(body, painter, rect, gc, columns[j].align_right);
        };
        for (std::size_t j = 0; j < widths.size(); ++j) {
            const Rect rect({x, row.band.min.y}, {x + widths[j], row.band.max.y});
            x += widths[j];
            if (j == 0 && spec.pinned_first) continue;
            if (rect.max.x <= row.visible.min.x) continue;
            if (rect.min.x >= row.visible.max.x) break;
            fill(j, rect, c.text);
        }
        if (spec.pinned_first) {
            const Rect rect({row.visible.min.x, row.band.min.y}, {row.visible.min.x + widths[0], row.band.max.y});
            painter.rect_filled(rect, 0, row.fill.transparent() ? c.panel : row.fill);
            fill(0, rect, row.selected ? c.text : c.text_muted);
            painter.vline(rect.max.x - 0.5f, rect.min.y, rect.max.y, Stroke{1, c.divider});
        }
        if (context_menu) {
            const std::size_t index = row.index;
            popup::context_menu(body, r, chrome::menu_frame(c), [&](Ui& menu) { context_menu(menu, index); });
        }
    });
    if (out.double_clicked) out.double_clicked_column = double_column.value_or(0);
    return out;
}

void cell(Ui& ui, const Painter& painter, const Rect& rect, const GridCell& gc, bool align_right) {
    if (gc.background) painter.rect_filled(rect, 0, *gc.background);
    const float cy = rect.centre().y;
    const bool has_text = !gc.text.empty() || (gc.suffix && !gc.suffix->empty());
    if (!has_text) {
        if (gc.leading)
            painter.glyph({align_right ? rect.max.x - 16 : rect.min.x + 16, cy}, 12, gc.leading->glyph, gc.leading->colour);
        return;
    }
    const FontId font = cell_font(gc.font);
    TextFormat main = TextFormat::simple(font, gc.text_colour);
    if (gc.strike) main.strikethrough = Stroke{1, gc.text_colour};
    TextJob job = TextJob::single(gc.text, main);
    if (gc.suffix) job.append(*gc.suffix, 0, TextFormat::simple(font, gc.suffix_colour));
    job.wrap.max_width = std::max(0.0f, rect.width() - 20 - (gc.leading ? 18.0f : 0.0f) - (gc.trailing ? 18.0f : 0.0f));
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = "…";
    const GalleyRef g = ui.fonts().layout(job);
    float left;
    if (align_right) {
        left = rect.max.x - 10 - (gc.trailing ? 18.0f : 0.0f) - g->size.x;
        if (gc.leading) painter.glyph({left - 12, cy}, 12, gc.leading->glyph, gc.leading->colour);
    } else {
        left = rect.min.x + (gc.leading ? 28.0f : 10.0f);
        if (gc.leading) painter.glyph({rect.min.x + 16, cy}, 12, gc.leading->glyph, gc.leading->colour);
    }
    painter.galley({left, std::round(cy - g->size.y / 2)}, *g, gc.text_colour);
    if (gc.trailing) painter.glyph({left + g->size.x + 10, cy}, 12, gc.trailing->glyph, gc.trailing->colour);
}

}  // namespace tessel_ui::widgets::grid
