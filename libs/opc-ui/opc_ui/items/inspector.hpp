// The side panel of the Items tab for the selected item: its names, its NodeId in the three
// notations, its current DataValue and the write editor. It draws inside the inspector panel the
// tab docks, and reports back what the user asked for; the tab turns that into actions.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>

namespace opc_ui::items {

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
