// A history result exported as CSV: the page's "Export CSV" opens a Save dialog proposing a name
// made from the node, and once the user has chosen the file a worker builds the text of the points
// and writes it; its result comes back as a toast. The window's thread only copies the points.
//
// The CSV file of a history result: a header and one line per point in the order the pages
// brought them, with the time in UTC, the value, the status code and its name. A value the
// server sent as text could be taken for a formula by a spreadsheet and is guarded; numbers the
// program writes stay numbers, 64-bit integers digit for digit.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/series.hpp>

#include <halvex/file_chooser.hpp>
#include <halvex/file_dialogs.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/thread.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::history {

// What an export needs of the plug-in: its Save dialog, and the worker and wake-up of the write.
struct ExportHost {
    std::function<halvex::files::DialogHandle(halvex::FileRequest)> open_dialog;
    hvx_core::RepaintHandle repaint;
    hvx_core::DetachedSpawn spawn = hvx_core::spawn_detached;
};

// The dialog "Export CSV" proposing `suggested_csv_name` with the CSV filter.
halvex::FileRequest export_request(std::string_view node_text);

// One form's export: an "Export CSV" of a result with points opens the dialog (one at a time);
// the dialog's answer starts the write of the points the result held when the dialog opened, or
// tells why no dialog could be shown. A cancelled dialog does nothing.
void step_export(history::HistoryForm& form, const ExportHost& host, HistoryStore& store);

// The toasts of the writes that have finished; the others stay.
void poll_exports(HistoryStore& store);

inline constexpr std::string_view csv_header = "source_timestamp,value,status_code,status\n";

// "2026-10-13T14:30:05.250Z"; empty before 1601 or from the year 10000 on.
std::string csv_time(std::int64_t time_ms);

// The whole file.
std::string history_csv(std::span<const HistoryPoint> points);

// "history-2-s-Storage.T301.Level.csv" for ns=2;s=Storage.T301.Level: leading "ns=" dropped,
// anything but ASCII letters, digits, "_" and "." as "-", "node" when nothing is left.
std::string suggested_csv_name(std::string_view node_text);

}  // namespace opc_ui::history
