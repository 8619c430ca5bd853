#include <tessel_ui/widgets/detail/grid_body.hpp>

#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace tessel_ui::widgets {

std::vector<float> grid_column_widths(std::span<const GridColumn> columns, float available) {
    std::vector<float> widths;
    widths.reserve(columns.size());
    float base = 0;
    std::size_t flexible = 0;
    for (const GridColumn& c : columns) {
        base += c.width;
        if (c.flex) ++flexible;
    }
    const float spare = std::max(available - base, 0.0f);
    for (const GridColumn& c : columns)
        widths.push_back(c.flex ? c.width + spare / float(flexible) : c.width);
    return widths;
}

RowRange grid_visible_rows(float top, float bottom, std::size_t rows) {
    const auto clamp_row = [rows](double v) {
        if (!(v > 0)) return std::size_t(0);
        return std::min(rows, std::size_t(v));
    };
    RowRange r;
    r.first = clamp_row(std::floor(double(top) / grid_row_height));
    r.end = clamp_row(std::ceil(double(bottom) / grid_row_height));
    r.end = std::max(r.end, r.first);
    return r;
}

}  // namespace tessel_ui::widgets

namespace tessel_ui::widgets::detail {
namespace {

// The body's scroll window from the previous frame, as ImGui 1.86 names a child window given by id.
ImGuiWindow* previous_body(ImGuiID id) {
    char name[256];
    std::snprintf(name, sizeof name, "%s/%08X", ImGui::GetCurrentWindow()->Name, id);
    return ImGui::FindWindowByName(name);
}

// A pending double click: its press (ImGui flags a double click on the press) is remembered on
// the row until the release completes the click, so the click reports both.
struct DoublePress {
    std::size_t row = 0;
};

}  // namespace

GridOutput grid_frame(Ui& ui, const GridSpec& spec,
                      const std::function<void(Ui& body, const GridRow& row, std::span<const float> widths)>& cells) {
    GridOutput out;
    Context& ctx = ui.ctx();
    const theme::Colours& c = ui.colours();
    const Rect area = ui.allocate(ui.available_size(), Sense::Hover).rect;
    const float header_h = std::min(grid_header_height, area.height());
    const Rect body_rect({area.min.x, area.min.y + header_h}, area.max);
    const float content_h = float(spec.rows) * grid_row_height;
    // Widths are shared out over the width the vertical bar leaves.
    const bool vbar = content_h > body_rect.height();
    const float bar = vbar ? ImGui::GetStyle().ScrollbarSize : 0;
    const std::vector<float> widths = grid_column_widths(spec.columns, std::max(0.0f, area.width() - bar));
    const float content_w = std::accumulate(widths.begin(), widths.end(), 0.0f);
    const Stroke divider{1, c.divider};
    float scroll_x = 0;

    if (body_rect.height() > 0) {
        CursorScope keep(ui.window());
        const ImGuiID scroll_id = spec.scroll_id.value();
        if (spec.scroll_to && *spec.scroll_to < spec.rows) {
            // Scroll by the least distance that brings the row's band into view.
            if (ImGuiWindow* prev = previous_body(scroll_id)) {
                const float view_h = prev->InnerRect.GetHeight();
                const float top = float(*spec.scroll_to) * grid_row_height;
                float y = prev->Scroll.y;
                if (top < y) y = top;
                else if (top + grid_row_height > y + view_h) y = top + grid_row_height - view_h;
                if (y != prev->Scroll.y) ImGui::SetNextWindowScroll({-1.0f, std::max(0.0f, y)});
            }
        }
        ImGui::SetCursorScreenPos(body_rect.min);
        ImGui::SetNextWindowContentSize({content_w, content_h});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild(scroll_id, body_rect.size(), false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PopStyleVar();
        {
            ImGuiWindow* w = ImGui::GetCurrentWindow();
            Ui body(ctx);
            body.set_spacing({0, 0});
            const Painter painter = body.painter();
            const Rect visible(w->InnerRect.Min, w->InnerRect.Max);
            const ImVec2 origin = w->DC.CursorStartPos;
            const float scroll_y = w->Scroll.y;
            scroll_x = w->Scroll.x;
            const RowRange range = grid_visible_rows(scroll_y, scroll_y + visible.height(), spec.rows);
            const float band_left = std::max(origin.x, visible.min.x);
            // Rows reach the view's right edge when the columns leave spare width, so a click right of
            // the last column still lands on its row.
            const float band_right = visible.max.x;
            Memory& memory = ctx.memory();
            const Id double_id = spec.grid_id.with("double-press");
            const ImGuiIO& io = ImGui::GetIO();
            const Id row_base = spec.grid_id.with("row");
            for (std::size_t i = range.first; i < range.end; ++i) {
                const float top = origin.y + float(i) * grid_row_height;
                const Rect band({band_left, top}, {band_right, top + grid_row_height});
                const Response r = body.interact(band, row_base.with(std::uint64_t(i)).value(), Sense::Click);
                // A button the cells draw over the row takes the pointer from it; without this the
                // row keeps the hover and no button in a cell could ever be clicked.
                ImGui::SetItemAllowOverlap();
                if (r.hovered) out.hovered = i;
                if (r.double_clicked) memory.put(double_id, DoublePress{i});
                if (r.clicked) {
                    out.clicked = i;
                    if (const DoublePress* d = memory.get<DoublePress>(double_id); d && d->row == i) out.double_clicked = i;
                }
                if (r.secondary_clicked) out.secondary_clicked = i;

                GridRow row;
                row.index = i;
                row.band = band;
                row.visible = visible;
                row.content_left = origin.x;
                row.selected = spec.selected && *spec.selected == i;
                row.response = &r;
                if (spec.tint)
                    if (std::optional<Colour> t = spec.tint(i)) painter.rect_filled(band, 0, *t);
                if (row.selected) row.fill = c.selection_soft;
                else if (r.hovered) row.fill = c.faint;
                if (!row.fill.transparent()) painter.rect_filled(band, 0, row.fill);
                cells(body, row, widths);
                painter.hline(band.min.x, band.max.x, band.max.y - 0.5f, divider);
            }
            // The remembered press lasts until the release that completes it.
            if (!io.MouseDown[0]) memory.remove(double_id);
            if (range.end > range.first) {
                const float y0 = origin.y + float(range.first) * grid_row_height;
                const float y1 = origin.y + float(range.end) * grid_row_height;
                float x = origin.x;
                for (std::size_t j = 0; j < widths.size(); ++j) {
                    x += widths[j];
                    const float line_x = j == 0 && spec.pinned_first ? visible.min.x + widths[0] : x;
                    painter.vline(line_x - 0.5f, y0, y1, divider);
                }
            }
        }
        ImGui::EndChild();
    }

    // The header moves sideways with the body, so each title stays over its column; the plain
    // grid's pinned first column keeps its header put as it does its body, over the titles that
    // scrolled under it.
    const Painter painter = ui.painter().with_clip(area);
    const Rect header(area.min, {area.max.x, area.min.y + header_h});
    painter.rect_filled(header, 0, c.surface);
    const std::size_t pinned = spec.pinned_first && !widths.empty() ? 1 : 0;
    float x = area.min.x - scroll_x + (pinned ? widths[0] : 0);
    for (std::size_t j = pinned; j < widths.size(); ++j) {
        rich_grid::header_cell(ui, painter, spec.columns[j], Rect({x, header.min.y}, {x + widths[j], header.max.y}));
        x += widths[j];
    }
    if (pinned) {
        const Rect first({area.min.x, header.min.y}, {area.min.x + widths[0], header.max.y});
        painter.rect_filled(first, 0, c.surface);
        rich_grid::header_cell(ui, painter, spec.columns[0], first);
    }
    painter.hline(header.min.x, header.max.x, header.max.y - 0.5f, Stroke{1, c.border});
    return out;
}

}  // namespace tessel_ui::widgets::detail
