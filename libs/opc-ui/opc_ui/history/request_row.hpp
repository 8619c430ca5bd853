// The history view's request row: Raw or Processed, the node, the range (with the custom range row
// under it), the aggregate and interval of a processed read, and HistoryRead, which leaves the
// built request for the history step or the reason it could not be built.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace opc_ui::history {

// The NodeId text of the first numeric item the connection's live data subscriptions watch, empty
// when none does: the node a view opened without one reads first.
std::string default_node_text(const live::ConnSnapshot& conn, proto::Notation notation);

// No request waits, no next page is asked and no read is under way.
bool read_allowed(const history::HistoryForm& form);

// Builds the request at `now_ms` and leaves it for the history step, or keeps the reason why not.
void start_read(history::HistoryForm& form, std::span<const std::string> namespaces, std::int64_t now_ms);

// The system clock in Unix milliseconds; 0 before 1970.
std::int64_t now_unix_ms();

// The node field's width for the row's width: what the segments, the selects, the button and the
// margins leave, at least 96 and at most 560. `narrow` is set when the button must give up its label.
float node_field_width(float row_width, float segments_width, float button_width, bool processed, bool& narrow);

// Fills the node on first display and starts its read, then draws the rows and the "Cannot read
// yet." notice.
void request_rows(tessel_ui::Ui& ui, history::HistoryForm& form, const live::ConnSnapshot& conn, proto::Notation notation,
                  std::int64_t now_ms);

}  // namespace opc_ui::history
