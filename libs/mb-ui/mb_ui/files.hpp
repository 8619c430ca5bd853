// The file dialogs of the Modbus views. Each Open or Save dialog runs on its own detached
// "mb-file-dialog" thread and answers once on a channel that the view polls every frame, so the
// window never waits for the user. The chooser itself is the shell's, lent through the host context
// (`halvex::FileChooser`); dialogs open in the folder of the last file picked. On top: the export
// pair for bytes already prepared, which go to a fixed path when no dialog can be shown.
#pragma once

#include <halvex/file_chooser.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mb_ui::files {

namespace fs = std::filesystem;

using FileFilter = halvex::FileFilter;
using DialogRequest = halvex::FileRequest;

struct Picked {
    fs::path path;
    friend bool operator==(const Picked&, const Picked&) = default;
};
struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
using DialogOutcome = std::variant<Picked, Cancelled, Failed>;
struct Pending {
    friend bool operator==(const Pending&, const Pending&) = default;
};
using DialogPoll = std::variant<Pending, Picked, Cancelled, Failed>;
using DialogHandle = hvx_core::Receiver<DialogOutcome>;

// What a dialog needs of the plug-in: the chooser it runs (none: every dialog fails with "No file
// chooser in this build") and the handle that asks for a frame when it answers.
struct Host {
    halvex::FileChooser chooser;
    hvx_core::RepaintHandle repaint;
};

// The folder of the file picked last in any Modbus dialog, process-wide; none at first.
std::optional<fs::path> last_folder();
// Where a dialog opens: the last folder, else the Documents folder of the XDG user directories,
// else the home folder, else the empty path.
fs::path default_folder(const hvx_core::EnvLookup& env = hvx_core::process_env);
// "No desktop portal (no D-Bus session bus)" when neither a display nor a session bus is there.
std::optional<std::string> portal_unavailable(const hvx_core::EnvLookup& env = hvx_core::process_env);
DialogRequest dialog_request(std::string title, std::optional<std::string> file_name, const FileFilter& filter,
                             const hvx_core::EnvLookup& env = hvx_core::process_env);

// The thread body: runs the chooser, remembers the picked file's folder, sends the one outcome (a
// failure of the chooser as Failed with its text), then asks for a frame.
void block_on_dialog(hvx_core::Sender<DialogOutcome> reply, Host host, DialogRequest request);

DialogHandle spawn_save_dialog(const Host& host, std::string title, std::string file_name, const FileFilter& filter,
                               const hvx_core::EnvLookup& env = hvx_core::process_env);
DialogHandle spawn_open_dialog(const Host& host, std::string title, const FileFilter& filter,
                               const hvx_core::EnvLookup& env = hvx_core::process_env);
// A handle whose first poll gives Failed with `text`.
DialogHandle failed_dialog(std::string text);
// Never waits; a worker gone without an answer gives Failed "The file dialog failed".
DialogPoll poll_dialog(DialogHandle& handle);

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

}  // namespace mb_ui::files
