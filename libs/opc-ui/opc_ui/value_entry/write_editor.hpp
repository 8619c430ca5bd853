// The "Write" section at the end of a variable's inspector: whether and how the node's Value can be
// written and why not, the value the user types for it, the hand-over of a validated write to the
// operations' write dialog state, and the last writes to the node in this session. It never talks
// to the engine: the operation pass reads the node's write facts and sends the write.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/operations/write_state.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/value_entry/write_lookups.hpp>
#include <opc_ui/views/value_record.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <span>
#include <string_view>

namespace opc_ui::value_entry {

// Asks for the node's write facts the first time it is shown (also on a read-only connection).
// Widgets recorded for tests: "write-button", the value field under `widget_id("write-box", ...)`,
// the IndexRange field under `widget_id("write-range", ...)`, the disabled field under
// `widget_id("write-box-off", connection, record.widget_number)`.
void write_editor(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record);

// The editor of an editable node: value row, bytes or error line, warning, action row.
void write_box(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record,
               const WriteMeta& meta, const value_entry::Editable& editable);

// The value that cannot be edited and the "Write…" button that is never enabled, under a notice
// that says why the node is not writable.
void disabled_write_box(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const views::ValueRecord& record);

// "Writes this session": the newest writes to one node, newest first, one monospace line each with
// the time, the value before and the value written, and how the server answered.

inline constexpr std::size_t session_writes_shown = 4;

// "09:05:07  1.5 → 2 · Good · read back 2.00"; "… · Bad_NotWritable" when a note explains the write,
// "… · not sent" when nothing was sent.
tessel_ui::TextJob write_log_line(const operations::WriteRecord& record, const tessel_ui::theme::Colours& palette);

// The header and the lines; nothing at all for no writes. Each line is recorded as "write-log-line".
void writes_this_session(tessel_ui::Ui& ui, std::span<const operations::WriteRecord* const> records);

// Handing a validated write to the operations' one write dialog state: it waits there for the
// user's confirmation (a live plant, or a connection that confirms its writes) or is sent by the
// next operation pass. A write being sent is never replaced.

// Whether a new write may take the dialog state's place: it is empty, waiting for confirmation or
// finished.
bool write_slot_free(const operations::OperationState& ops);

// Replaces the dialog state with the write of `prepared` as typed; nothing happens while a write is
// being sent or when `prepared` has an error. True when the write was taken.
bool submit_write(operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record,
                  const value_entry::PreparedWrite& prepared, std::string_view typed);

}  // namespace opc_ui::value_entry
