// The Items tab of an items workspace: the not-Good and paused callouts, the toolbar, the status
// line, the item inspector and the items grid of one subscription. Every request leaves as a queued
// action; the filter, the selection and the search texts live in the view's state.
//
// The side panel of the Items tab for the selected item: its names, its NodeId in the three
// notations, its current DataValue and the write editor. It draws inside the inspector panel the
// tab docks, and reports back what the user asked for; the tab turns that into actions.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/grid.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::items {

// The not-Good callout's texts: "{n} of {m} items are not Good." and the items with their status
// texts; none while every item is Good.
struct NotGoodTexts {
    std::string title;
    std::string body;
};
std::optional<NotGoodTexts> not_good_texts(const SubscriptionRow& sub);

// Up and Down without a modifier pressed this frame, both taken.
struct ArrowKeys {
    bool up = false;
    bool down = false;
};
ArrowKeys arrow_keys(tessel_ui::Context& ctx);

// The item to select after the arrow keys: one row up or down among the shown rows, from the
// selected item's row (the first when it is not shown).
std::size_t arrow_selection(std::span<const std::size_t> rows, std::size_t selected, ArrowKeys keys);

// The handles of the shown rows, in their order.
std::vector<opc_engine::ItemHandle> shown_handles(const SubscriptionRow& sub, std::span<const std::size_t> rows);

struct ItemsTabInput {
    const live::ConnSnapshot* conn = nullptr;   // never null
    const SubscriptionRow* sub = nullptr; // never null; the read-over copy while there is one
    proto::Notation notation = proto::Notation::Index;
    bool publishing = true;
};

struct ItemsTabOutput {
    std::vector<action::UiAction>& queue;
    operations::OperationState& ops;  // the write dialog's state
};

void items_tab(tessel_ui::Ui& ui, const ItemsTabInput& in, ItemsView& view, ItemsTabOutput out);

// Makes the node of `conn` the write dialog's target, replacing the one before.
void open_write_dialog(operations::OperationState& ops, std::string_view conn, const opc_core::NodeId& node);

struct GridCall {
    const live::ConnSnapshot* conn = nullptr;
    const SubscriptionRow* sub = nullptr;
    std::span<const std::size_t> rows;         // item indexes, in shown order
    std::optional<std::size_t> selected;       // position among `rows`
    proto::Notation notation = proto::Notation::Index;
};

// Positions among the shown rows.
using GridAnswer = GridClicks;

// Where the grid lies, recorded for tests.
inline constexpr std::string_view items_grid_area_id = "items-grid-area";

// The items grid "items-grid" in `area`, with this frame's change highlight.
GridAnswer items_tab_grid(tessel_ui::Ui& ui, const tessel_ui::Rect& area, const GridCall& call, ItemsView& view);

// The not-Good callout while some items are not Good, then the paused callout while publishing is off.
void items_tab_callouts(tessel_ui::Ui& ui, const SubscriptionRow& sub, bool publishing);

// --- The item inspector

// The write editor's and the DataValue section's view of an item row.
views::ValueRecord item_value_record(const ItemRow& row);
views::ValueReading item_value_reading(const ItemRow& row);

// "Double-click the value to write" for a writable item on a connection that allows writing,
// else "Read only".
std::string_view write_hint(const ItemRow& row, const live::ConnSnapshot& conn);

struct ItemInspectorInput {
    const ItemRow* row = nullptr;         // never null
    const live::ConnSnapshot* conn = nullptr;   // never null
    proto::Notation notation = proto::Notation::Index;
};

struct ItemInspectorOutput {
    bool copied = false;     // the header's copy button put the nsu= form on the clipboard
    bool open_node = false;  // "Open node" was clicked
};

// The panel's frame (header, scrolling body, footer) inside the panel `panel_id` docked.
ItemInspectorOutput item_inspector(tessel_ui::Ui& pane, tessel_ui::Id panel_id, const ItemInspectorInput& in,
                                   operations::OperationState& ops);

}  // namespace opc_ui::items
