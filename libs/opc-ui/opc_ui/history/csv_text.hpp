// The CSV file of a history result: a header and one line per point in the order the pages
// brought them, with the time in UTC, the value, the status code and its name. A value the
// server sent as text could be taken for a formula by a spreadsheet and is guarded; numbers the
// program writes stay numbers, 64-bit integers digit for digit.
#pragma once

#include <opc_ui/history/series.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::history {

inline constexpr std::string_view csv_header = "source_timestamp,value,status_code,status\n";

// "2026-10-13T14:30:05.250Z"; empty before 1601 or from the year 10000 on.
std::string csv_time(std::int64_t time_ms);

// The whole file.
std::string history_csv(std::span<const HistoryPoint> points);

// "history-2-s-Storage.T301.Level.csv" for ns=2;s=Storage.T301.Level: leading "ns=" dropped,
// anything but ASCII letters, digits, "_" and "." as "-", "node" when nothing is left.
std::string suggested_csv_name(std::string_view node_text);

}  // namespace opc_ui::history
