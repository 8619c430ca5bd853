// The "Import / export connections" dialog: saved OPC UA connections to a file, or from one with a
// preview where each connection whose id is saved already is renamed or replaces the saved one.
// Files are read and written on "opc-job" threads; the window only polls their answers. A frame
// first takes the steps that draw nothing (the chooser's answer, the job's result, a mode switch,
// opening the chooser, starting what a button asked for), then draws.
#pragma once

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/job/spawn.hpp>
#include <opc_ui/transfer/import.hpp>
#include <opc_ui/transfer/state.hpp>

#include <hvx_core/session_bus.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace opc_ui::plugin {
class OpcPlugin;
}

namespace opc_ui::transfer {

// The dialog's steps of one frame that draw nothing: the chooser's answer, the job's result, a
// mode switch, opening the chooser and starting what a button asked for.
struct FrameContext {
    ImportContext import;
    dialogs::file::Host chooser_host;
    const hvx_core::EnvLookup& env;
    opc_ui::job::ThreadStarter start;
    std::string default_path;  // where an export goes unless the user says otherwise
};

inline constexpr std::string_view job_failed = "The background work failed";

// The chooser's answer once it has come; ReadFile when a file was picked to import.
std::optional<TransferAction> take_chooser_answer(TransferDialog& dialog);
// The job's result once it has come; true when it closes the dialog (an export or import done).
bool take_job_result(TransferDialog& dialog, ImportContext& context);

void switch_mode(TransferDialog& dialog, TransferMode mode, const std::string& default_path);
// Opens the Open or Save chooser for the current mode unless one is open already.
void open_chooser(TransferDialog& dialog, const FrameContext& context);
// Carries out `action` unless a job runs; true when it closes the dialog.
bool run_action(TransferDialog& dialog, TransferAction action, FrameContext& context);

std::size_t export_count(const TransferDialog& dialog);
std::size_t import_count(const TransferDialog& dialog);
// The busy line's text of the running job.
std::string_view busy_text(const TransferJob& job);

// What the user pressed in one drawn frame.
struct BodyPresses {
    std::optional<TransferAction> action;
    std::optional<TransferMode> mode;  // the other segment of the mode switch
    bool browse = false;
    bool close = false;  // the close button, Escape or the backdrop
};

// Draws the dialog as the state stands; check boxes and the path are edited in place.
BodyPresses draw_transfer_dialog(tessel_ui::Ui& ui, TransferDialog& dialog);

// One frame: answers, drawing, then what was pressed; false once the dialog closes.
bool show(tessel_ui::Ui& ui, TransferDialog& dialog, FrameContext& context);
// The same with the plug-in's store, secrets, chooser and job starter.
bool show(tessel_ui::Ui& ui, plugin::OpcPlugin& plugin, TransferDialog& dialog, std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::transfer
