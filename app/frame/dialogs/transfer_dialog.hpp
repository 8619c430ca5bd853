// The connections transfer dialog ("Import and export connections"): exports the saved connections
// of every protocol to one file through the file-dialog job, and holds what an import read. Its
// state lives in `App::transfer_dialog` while it is open; the dialog layer draws it every frame.
#pragma once

#include "frame/dialogs/dialog_panels.hpp"

#include <tessel_ui/context.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvex::frame {

class App;

// What a chosen connections file offers: its entries and the ones selected for the import.
struct ImportList {
    std::vector<ImportEntry> entries;
    std::set<std::size_t> selection;
};

struct TransferDialog {
    std::optional<ImportList> preview;
    std::optional<std::string> preview_error;  // why the chosen file, or the export, gave nothing
    std::optional<ExportOutcome> exported;     // the last export
};

// "Import 1 connection" / "Import 3 connections".
std::string import_button_text(std::size_t count);

// The dialog's turn in the dialog layer: draws it while `app.transfer_dialog` holds it and starts
// the export's file dialog when asked.
void show_transfer_dialog(App& app, tessel_ui::Context& ctx);

// The answer of the export's file dialog: writes the file to `path` and shows the outcome (or why
// there is none) in the dialog, opening it when it was closed.
void finish_export(App& app, const std::filesystem::path& path);

}  // namespace halvex::frame
