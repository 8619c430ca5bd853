// The history view's line under its request rows once a read exists: how many values or
// intervals were read, the request as it was sent, "Export CSV", and the next page while the server
// holds a continuation point.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/form.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace opc_ui::history {

// "ReadProcessedDetails · Average (i=2342) · 5 min" or
// "ReadRawModifiedDetails · NumValuesPerNode 1000 · ReturnBounds true".
std::string request_description(const opc_ui::history::HistoryResult& result);

// The count of values in the strong colour, then the noun: "1,440 intervals".
void summary_count(tessel_ui::Ui& ui, std::size_t count, std::string_view noun);

// Sets the form's export or next-page flag on a click.
void summary_row(tessel_ui::Ui& ui, history::HistoryForm& form);

}  // namespace opc_ui::history
