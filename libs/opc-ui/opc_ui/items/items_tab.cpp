/*
 * Runs one frame of the items page: callouts, toolbar, status line, inspector panel and grid, in
 * that order. Two kinds of index run through it: positions in the subscription's item list, and
 * positions among the rows the filter lets through, with `rows` mapping the second to the first.
 * The selection is kept in the view as an item handle and looked up again each frame, so it
 * survives items moving in the list. Most requests leave as actions in the output queue;
 * selection, filter and highlight records change in the view directly, and a wish to write goes
 * into the operations state.
 */
#include <opc_ui/items/items_tab.hpp>

#include <opc_ui/items/bars.hpp>
#include <opc_ui/items/grid.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/widgets/inspector.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::items {
namespace {

using tessel_ui::Ui;
namespace inspector = tessel_ui::widgets::inspector;

// Uncertain and Bad: the two top bits are not both clear.
bool not_good(std::uint32_t status) { return status > 0x3FFFFFFFu; }

// An item that the filter hides counts as position 0, so arrow keys start from the first shown
// row. Callers must rule out empty `rows`, as 0 would then be no valid position.
std::size_t position_of(std::span<const std::size_t> rows, std::size_t item) {
    const auto at = std::ranges::find(rows, item);
    return at == rows.end() ? 0 : static_cast<std::size_t>(at - rows.begin());
}

// The position of the selected item among the subscription's items: the first item while none is
// selected. A selected item that has gone is forgotten.
std::size_t selected_item(const SubscriptionRow& sub, ItemsView& view) {
    // The 0 returned without a selection is a valid index only when the subscription has items;
    // items_tab returns early on an empty one before it calls this.
    if (!view.selected) return 0;
    const auto found = std::ranges::find(sub.items, *view.selected, [](const SnapshotItem& item) { return item->handle; });
    if (found != sub.items.end()) return static_cast<std::size_t>(found - sub.items.begin());
    view.selected.reset();
    return 0;
}

// The choices are tested independently, so one frame can queue several actions, with a new
// interval ahead of a read.
void toolbar_actions(const ToolbarChoice& choice, const live::ConnSnapshot& conn, const SubscriptionRow& sub,
                     std::vector<action::UiAction>& queue) {
    if (choice.interval_ms)
        queue.emplace_back(action::SetPublishingInterval{sub.sub_id, *choice.interval_ms, conn.id});
    if (choice.toggle_publishing) queue.emplace_back(action::TogglePublishing{});
    if (choice.read_now) queue.emplace_back(action::ReadSubscriptionItems{sub.sub_id, conn.id});
}

void inspector_actions(const ItemInspectorOutput& answer, const live::ConnSnapshot& conn, const ItemRow& row,
                       std::vector<action::UiAction>& queue) {
    // The panel has already filled the clipboard; this action carries the label and the same nsu
    // text on to the queue's reader.
    if (answer.copied) {
        const views::NotationTexts texts = views::notation_texts(conn, row.node);
        queue.emplace_back(action::CopyText{std::string(views::copy_label), texts.nsu});
    }
    if (answer.open_node)
        queue.emplace_back(action::OpenView{state::ViewKey{state::ViewKey::Node{conn.id, opc_core::nodeid::text::node_id_text(row.node)}}});
}

// The grid answers in shown positions. With `rows` = {2, 5, 7}, a click on position 1 selects item
// 5. Both the position and the item index it leads to are checked before use, so an answer out of
// range is ignored.
void grid_answers(const GridAnswer& answer, std::span<const std::size_t> rows, const ItemsTabInput& in,
                  ItemsView& view, operations::OperationState& ops) {
    const auto& items = in.sub->items;
    if (answer.clicked && *answer.clicked < rows.size() && rows[*answer.clicked] < items.size())
        view.selected = items[rows[*answer.clicked]]->handle;
    if (!answer.double_clicked || *answer.double_clicked >= rows.size()) return;
    const std::size_t item = rows[*answer.double_clicked];
    if (item >= items.size()) return;
    const ItemRow& row = *items[item];
    // A double click selects the item even when it cannot be written; only the write request
    // depends on the item and the connection's guard.
    view.selected = row.handle;
    if (row.writable == 1 && in.conn->guard != live::Guard::ReadOnly) open_write_dialog(ops, in.conn->id, row.node);
}

}  // namespace

// Gives none when every item is Good, so that no callout appears. Otherwise the title's format
// gets the number of listed items and the total, such as 3 and 40, and the body's gets the joined
// list.
std::optional<NotGoodTexts> not_good_texts(const SubscriptionRow& sub) {
    std::vector<std::string> listed;
    for (const SnapshotItem& item : sub.items) {
        if (!not_good(item->status)) continue;
        std::string text = item->owner ? *item->owner + " " : std::string();
        listed.push_back(fmt::format("{}{} {}", text, item->name, status_text(item->status)));
    }
    if (listed.empty()) return std::nullopt;
    const views::CalloutUseRow& use = views::callout_use(views::CalloutUse::ItemsNotGood);
    // The formats come from a table at run time, so the compiler does not check their
    // placeholders; one that does not fit these arguments makes fmt throw.
    return NotGoodTexts{fmt::format(fmt::runtime(use.title), listed.size(), sub.items.size()),
                        fmt::format(fmt::runtime(use.body), fmt::join(listed, " \u00b7 "))};
}

// Consuming a key takes it away from widgets that ask later in the frame, so this should be called
// only when the page may have the arrows.
ArrowKeys arrow_keys(tessel_ui::Context& ctx) {
    ArrowKeys keys;
    keys.up = ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Up);
    keys.down = ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Down);
    return keys;
}

// Takes and returns item indices but steps through the shown order. With `rows` = {2, 5, 7} and
// item 5 selected, Down gives 7 and Up gives 2. At either end the selection stays, without
// wrapping, and Down wins when both keys are pressed.
std::size_t arrow_selection(std::span<const std::size_t> rows, std::size_t selected, ArrowKeys keys) {
    if (rows.empty()) return selected;
    const std::size_t p = position_of(rows, selected);
    if (keys.down && p + 1 < rows.size()) return rows[p + 1];
    if (keys.up && p > 0) return rows[p - 1];
    return selected;
}

// Handles still name the same items after the list changes, which positions would not. Each entry
// of `rows` must be a valid index into the items, as it is not checked here.
std::vector<opc_engine::ItemHandle> shown_handles(const SubscriptionRow& sub, std::span<const std::size_t> rows) {
    std::vector<opc_engine::ItemHandle> handles;
    handles.reserve(rows.size());
    for (const std::size_t row : rows) handles.push_back(sub.items[row]->handle);
    return handles;
}

// Draws nothing itself: it leaves a request, holding its own copy of the connection id, and a
// later request replaces an earlier one.
void open_write_dialog(operations::OperationState& ops, std::string_view conn, const opc_core::NodeId& node) {
    ops.write_focus_request = operations::NodeKey{std::string(conn), node};
}

void items_tab(Ui& ui, const ItemsTabInput& in, ItemsView& view, ItemsTabOutput out) {
    const live::ConnSnapshot& conn = *in.conn;
    const SubscriptionRow& sub = *in.sub;
    items_tab_callouts(ui, sub, in.publishing);
    toolbar_actions(items_toolbar(ui, {sub.requested_ms, in.publishing}, view.filter), conn, sub, out.queue);

    // Filtered after the toolbar has run, so text typed into the filter this frame already applies
    // to the status line, the export and the grid.
    const std::vector<std::size_t> rows = filtered_rows(sub, names_generation(conn), view.filter, view.search_texts);
    const StatusTools tools = status_line(ui, sub, rows.size(), in.notation);
    if (tools.export_csv) out.queue.emplace_back(action::ExportSubscriptionCsv{sub.sub_id, conn.id, shown_handles(sub, rows)});
    if (tools.notation != in.notation) out.queue.emplace_back(action::SetNotation{static_cast<std::uint8_t>(tools.notation)});

    if (sub.items.empty()) return;
    std::size_t item = selected_item(sub, view);
    // With no shown rows the arrow keys are not consumed and stay available to others.
    if (tessel_ui::page_keys_free(ui.ctx()) && !rows.empty()) {
        const std::size_t moved = arrow_selection(rows, item, arrow_keys(ui.ctx()));
        if (moved != item) view.selected = sub.items[moved]->handle;
        item = moved;
    }

    const ItemRow& selected = *sub.items[item];
    const tessel_ui::Id panel_id = tessel_ui::Id::global("item-inspector").with(conn.id);
    // The panel comes before the grid because it returns the area left over for it. A click in the
    // grid therefore reaches the inspector on the next frame, while an arrow key, handled above,
    // shows at once.
    const tessel_ui::Rect rest = inspector::panel(ui, panel_id, [&](Ui& pane) {
        inspector_actions(item_inspector(pane, panel_id, {&selected, &conn, in.notation}, out.ops), conn, selected, out.queue);
    });
    const auto selected_row = std::ranges::find(rows, item);
    // The selected item may be hidden by the filter; the grid then marks no row, though the
    // inspector goes on showing the item.
    const std::optional<std::size_t> grid_selection =
        selected_row == rows.end() ? std::nullopt : std::optional(static_cast<std::size_t>(selected_row - rows.begin()));
    const GridAnswer answer = items_tab_grid(ui, rest, {&conn, &sub, rows, grid_selection, in.notation}, view);
    grid_answers(answer, rows, in, view, out.ops);
}

GridAnswer items_tab_grid(tessel_ui::Ui& ui, const tessel_ui::Rect& area, const GridCall& call, ItemsView& view) {
    const std::span<const SnapshotItem> items = call.sub->items;
    // Highlights are worked out for all items, not just the shown ones, so a change to a hidden
    // item is still recorded. The intensities are therefore indexed by item, not by shown row.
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
    if (!publishing) {
        const views::CalloutUseRow& paused = views::callout_use(views::CalloutUse::PublishingPaused);
        views::show_callout(ui, views::CalloutUse::PublishingPaused, paused.title, paused.body);
    }
}

}  // namespace opc_ui::items
