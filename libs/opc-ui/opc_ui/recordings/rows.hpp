// The recordings list's rows, built once per listing the scan sends (never per frame), so a row's
// day text stays as built until the next scan.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/recordings/scan.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace opc_ui::recordings {

// The start in UTC: "Today, 14:02", "Fri, 14:02" for the six days before, else
// "2025-12-19 14:02"; empty when the time cannot be shown. `now_ms` is the wall clock.
std::string start_text(std::int64_t started_ms, std::int64_t now_ms);

// One row per recording, in the listing's order.
std::vector<live::RecordingRow> recording_rows(const RecordingList& list, std::int64_t now_ms);

}  // namespace opc_ui::recordings
