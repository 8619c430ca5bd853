// A history result exported as CSV: the page's "Export CSV" opens a Save dialog proposing a name
// made from the node, and once the user has chosen the file a worker builds the text of the points
// and writes it; its result comes back as a toast. The window's thread only copies the points.
#pragma once

#include <opc_ui/history/store.hpp>

#include <halvex/file_chooser.hpp>
#include <halvex/file_dialogs.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/thread.hpp>

#include <functional>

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

}  // namespace opc_ui::history
