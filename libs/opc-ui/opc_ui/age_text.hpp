// How long ago something happened, in one short text the OPC UA views share: a held value's last
// change in the items grid, a value's last change in the node view, a session's age on the server
// page. Every figure is truncated, so an age never reads older than it is.
#pragma once

#include <cstdint>
#include <string>

namespace opc_ui {

// Whole seconds s of `ms` (0 for a negative age): "{s} s" up to 59,999 ms, "{s/60} min" up to
// 3,599,999 ms, "{s/3600} h {(s%3600)/60} min" up to 172,799,999 ms (47 h 59 min), else
// "{s/86400} days". Unlike `hvx_core::format_duration`, nothing rounds up and days are counted.
std::string format_age(std::int64_t ms);

}  // namespace opc_ui
