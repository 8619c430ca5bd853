#include <opc_ui/views/items/items_tab_parts.hpp>

#include <opc_ui/views/items/items_tab.hpp>

namespace opc_ui::views::items {

GridAnswer items_tab_grid(tessel_ui::Ui& ui, const tessel_ui::Rect& area, const GridCall& call, state::ItemsView& view) {
    const std::span<const live::SnapshotItem> items = call.sub->items;
    const HighlightFrame highlight = change_highlights(view, items, ui.ctx().time());
    request_highlight_repaint(ui.ctx(), highlight);
    tessel_ui::Response placed;
    placed.rect = area;
    ui.ctx().record(items_grid_area_id, placed);
    GridAnswer answer;
    ui.child(area, [&](tessel_ui::Ui& inside) {
        answer = grid(inside, call.rows, items, call.selected, *call.conn, call.notation, highlight.intensities);
    });
    return answer;
}

void items_tab_callouts(tessel_ui::Ui&, const live::SubscriptionRow&, bool) {}

}  // namespace opc_ui::views::items
