// The "Write" section at the end of a variable's inspector: whether and how the node's Value can be
// written and why not, the value the user types for it, the hand-over of a validated write to the
// operations' write dialog state, and the last writes to the node in this session. It never talks
// to the engine: the operation pass reads the node's write facts and sends the write.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/views/items/value_record.hpp>
#include <opc_ui/value_entry/write_lookups.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::value_entry {

// Asks for the node's write facts the first time it is shown (also on a read-only connection).
// Widgets recorded for tests: "write-button", the value field under `widget_id("write-box", ...)`,
// the IndexRange field under `widget_id("write-range", ...)`, the disabled field under
// `widget_id("write-box-off", connection, record.widget_number)`.
void write_editor(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::items::ValueRecord& record);

// The editor of an editable node: value row, bytes or error line, warning, action row.
void write_box(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::items::ValueRecord& record,
               const WriteMeta& meta, const value_entry::Editable& editable);

// The value that cannot be edited and the "Write…" button that is never enabled, under a notice
// that says why the node is not writable.
void disabled_write_box(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const views::items::ValueRecord& record);

}  // namespace opc_ui::value_entry
