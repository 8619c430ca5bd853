// How long a stretch of history lasts, as the history table, chart and notices write it: "42 s",
// "7.5 min", "2 h 5 min".
#pragma once

#include <cstdint>
#include <string>

namespace opc_ui::history {

// Below 90 s in whole seconds, below an hour in minutes (one decimal unless within 0.05 of a whole
// minute), else hours and whole minutes; a negative span is 0 s.
std::string format_span(std::int64_t ms);

}  // namespace opc_ui::history
