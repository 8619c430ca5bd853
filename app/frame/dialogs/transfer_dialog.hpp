// The connections transfer dialog ("Import and export connections"): exports the saved connections
// of every protocol to one file through the file-dialog job, and holds what an import read. Its
// state lives in `App::dialogs.transfer` while it is open; the dialog layer draws it every frame.
#pragma once

#include "frame/dialogs/dialog_panels.hpp"
#include "project/project.hpp"

#include <tessel_ui/context.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvex::frame {

class App;

// Where one previewed entry goes: the plug-in (registry index) and the entry's text, with what the
// plug-in's preview said of it.
struct ImportSource {
    std::size_t plugin = 0;
    std::string text;
    std::string summary;
    std::optional<std::string> note;
    bool already_saved = false;
};

// What a chosen connections file offers: its entries and the ones selected for the import.
struct ImportList {
    std::vector<ImportEntry> entries;
    std::set<std::size_t> selection;
    std::vector<std::optional<ImportSource>> sources;  // per entry; none for an entry with a problem
    std::vector<project::ProjectSite> sites;           // the sites the file brings
};

struct TransferDialog {
    std::optional<ImportList> preview;
    std::optional<std::string> preview_error;  // why the chosen file, or the export, gave nothing
    std::optional<ExportOutcome> exported;     // the last export
    std::vector<std::string> report;           // what the last import said
};

// One row of the import preview: "Boiler · TCP · 10.0.0.7:502", with " · already saved" or
// " · needs attention: ..." after it, or "can't import · " and the problem.
std::string preview_row_text(const ImportList& list, std::size_t row);

// "Import 1 connection" / "Import 3 connections".
std::string import_button_text(std::size_t count);

// The dialog's turn in the dialog layer: draws it while `app.dialogs.transfer` holds it and starts
// the export's file dialog when asked.
void show_transfer_dialog(App& app, tessel_ui::Context& ctx);

// The answer of the export's file dialog: writes the file to `path` and shows the outcome (or why
// there is none) in the dialog, opening it when it was closed.
void finish_export(App& app, const std::filesystem::path& path);

// The answer of the import's file dialog: reads the file and shows its preview (or why there is
// none) in the dialog, opening it when it was closed.
void finish_import(App& app, const std::filesystem::path& path);

}  // namespace halvex::frame
