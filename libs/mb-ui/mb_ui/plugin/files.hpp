// The file dialogs of the Modbus views. Each Open or Save dialog runs on its own detached
// "mb-file-dialog" thread through the contract's helper (halvex/file_dialogs.hpp), so the window
// never waits for the user. The chooser itself is the shell's, lent through the host context
// (`halvex::FileChooser`); dialogs open in the folder of the last file picked. On top: the export
// pair for bytes already prepared, which go to a fixed path when no dialog can be shown.
#pragma once

#include <halvex/file_chooser.hpp>
#include <halvex/file_dialogs.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace mb_ui::plugin::files {

namespace fs = std::filesystem;

using FileFilter = halvex::FileFilter;
using DialogRequest = halvex::FileRequest;

using halvex::files::Cancelled;
using halvex::files::DialogHandle;
using halvex::files::DialogOutcome;
using halvex::files::DialogPoll;
using halvex::files::Failed;
using halvex::files::failed_dialog;
using halvex::files::Host;
using halvex::files::Pending;
using halvex::files::Picked;
using halvex::files::poll_dialog;
using halvex::files::portal_unavailable;

// The folder of the file picked last in any Modbus dialog, process-wide; none at first.
std::optional<fs::path> last_folder();
// Where a dialog opens: the last folder, else the Documents folder of the XDG user directories,
// else the home folder, else the empty path.
fs::path default_folder(const hvx_core::EnvLookup& env = hvx_core::process_env);
DialogRequest dialog_request(std::string title, std::optional<std::string> file_name, const FileFilter& filter,
                             const hvx_core::EnvLookup& env = hvx_core::process_env);

DialogHandle spawn_save_dialog(const Host& host, std::string title, std::string file_name, const FileFilter& filter,
                               const hvx_core::EnvLookup& env = hvx_core::process_env);
DialogHandle spawn_open_dialog(const Host& host, std::string title, const FileFilter& filter,
                               const hvx_core::EnvLookup& env = hvx_core::process_env);

// Bytes waiting for a Save dialog's answer.
struct PendingExport {
    DialogHandle handle;
    std::string contents;
    fs::path fallback;  // where they go when no dialog could be shown
};
struct Saved {
    fs::path path;
    friend bool operator==(const Saved&, const Saved&) = default;
};
using SaveOutcome = std::variant<Pending, Saved, Cancelled, Failed>;

// Opens the Save dialog, suggesting the fallback's file name.
PendingExport start_save_export(const Host& host, std::string title, fs::path fallback,
                                const FileFilter& filter, std::string contents,
                                const hvx_core::EnvLookup& env = hvx_core::process_env);
// Once per frame: writes the contents where the user chose (creating missing folders), or, when no
// dialog could be shown, to the fallback path under the next free name, never over an earlier
// export. Always through a temporary file. A failure reads "{path}: {system text}".
SaveOutcome finish_save_export(PendingExport& pending);

namespace files_testing {
// Empties the last folder, as at the start of the process.
void forget_last_folder();
}  // namespace files_testing

}  // namespace mb_ui::plugin::files
