// The connections transfer dialog ("Import and export connections"): exports the saved connections
// of every protocol to one file through the file-dialog job, and holds what an import read. Its
// state lives in `AppDialogs::transfer` while it is open; the dialog layer draws it every frame.
#pragma once

#include "frame/dialogs/dialog_panels.hpp"
#include "frame/import_preview.hpp"
#include "project/project.hpp"

#include <tessel_ui/context.hpp>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

// What the last import did: the ids of the connections it saved, the remarks of those connections
// ("Boiler: Map x is not in the maps folder"), the problems (an entry a plug-in refused, or why an
// entry could not be imported) and how many entries were not imported.
struct ImportReport {
    std::vector<std::string> imported;
    std::vector<std::string> notes;
    std::vector<std::string> problems;
    std::size_t skipped = 0;
};

struct TransferDialog {
    std::optional<ImportList> preview;
    std::optional<std::string> preview_error;  // why the chosen file, or the export, gave nothing
    std::optional<ExportOutcome> exported;     // the last export
    std::optional<ImportReport> report;        // the last import
};

// "Import 1 connection" / "Import 3 connections".
std::string import_button_text(std::size_t count);

// "Imported 1 connection, 1 skipped." / "Imported 3 connections.".
std::string imported_text(const ImportReport& report);

// After an import: the sites of the file that an imported connection is filed under (`filed`: the
// site ids of the imported connections) and the project lacks, in file order.
std::vector<project::ProjectSite> sites_to_bring(const std::vector<project::ProjectSite>& file_sites,
                                                 const std::vector<project::ProjectSite>& project_sites,
                                                 const std::set<std::string>& filed);

// The dialog's turn in the dialog layer: draws it while `record` holds it and queues on `out` what
// its buttons ask for: the export's or the import's file dialog (none while `file_dialog_busy`) and
// the import of the preview's selection (`act::ImportConnections`, whose report the dialog shows).
void show_transfer_dialog(std::optional<TransferDialog>& record, bool file_dialog_busy, std::vector<AppAction>& out,
                          tessel_ui::Context& ctx);

}  // namespace halvex::frame
