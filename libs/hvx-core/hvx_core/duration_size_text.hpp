// Durations and byte sizes in one look across the workbench's recordings lists and pages: "12 s",
// "5 min", "2 h 05 min"; "512 B", "1.5 KB", "3.2 MB", "1.0 GB". Pure; they never fail.
#pragma once

#include <cstdint>
#include <string>

namespace hvx_core {

// Rounded to whole seconds (halves up): below 59.5 s "{} s", below 59 min 59.5 s "{} min" (whole
// seconds rounded to minutes, halves up, so up to 60 min), else "{} h {:02} min". A negative
// duration stays in seconds, rounded toward zero after adding half a second (-1,600 ms is "-1 s").
std::string format_duration(std::int64_t ms);

// Powers of 1,024: "{} B" below 1 KB, then KB, MB and GB (however large) with one decimal, rounded
// to the nearest (ties to even on the double's exact value): 1,280 is "1.2 KB".
std::string format_bytes(std::uint64_t bytes);

}  // namespace hvx_core
