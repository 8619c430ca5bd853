/*
 * Feeds the items grid one frame's rows and highlight strengths, and hands its clicks back as they
 * are, as positions among the shown rows. The callouts are drawn on their own, from the
 * subscription and the publishing flag alone.
 */
#include <opc_ui/items/items_tab_parts.hpp>

#include <opc_ui/items/items_tab.hpp>
#include <opc_ui/views/callout_uses.hpp>

namespace opc_ui::items {

GridAnswer items_tab_grid(tessel_ui::Ui& ui, const tessel_ui::Rect& area, const GridCall& call, ItemsView& view) {
    const std::span<const SnapshotItem> items = call.sub->items;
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

void items_tab_callouts(tessel_ui::Ui& ui, const SubscriptionRow& sub, bool publishing) {
    if (const auto not_good = not_good_texts(sub))
        views::show_callout(ui, views::CalloutUse::ItemsNotGood, not_good->title, not_good->body);
    // Independent of the callout before it: a paused subscription with items that are not Good
    // shows both, in this order.
    if (!publishing) {
        const views::CalloutUseRow& paused = views::callout_use(views::CalloutUse::PublishingPaused);
        views::show_callout(ui, views::CalloutUse::PublishingPaused, paused.title, paused.body);
    }
}

}  // namespace opc_ui::items
