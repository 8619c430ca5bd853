// Handing a validated write to the operations' one write dialog state: it waits there for the
// user's confirmation (a live plant, or a connection that confirms its writes) or is sent by the
// next operation pass. A write being sent is never replaced.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/views/items/value_record.hpp>

#include <string_view>

namespace opc_ui::value_entry {

// Whether a new write may take the dialog state's place: it is empty, waiting for confirmation or
// finished.
bool write_slot_free(const operations::OperationState& ops);

// Replaces the dialog state with the write of `prepared` as typed; nothing happens while a write is
// being sent or when `prepared` has an error. True when the write was taken.
bool submit_write(operations::OperationState& ops, const live::ConnSnapshot& conn, const views::items::ValueRecord& record,
                  const value_entry::PreparedWrite& prepared, std::string_view typed);

}  // namespace opc_ui::value_entry
