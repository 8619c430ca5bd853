// The connections dialog's steps of one frame that draw nothing: the chooser's answer, the job's
// result, a mode switch, opening the chooser and starting what a button asked for.
#pragma once

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/job/spawn.hpp>
#include <opc_ui/transfer/import.hpp>
#include <opc_ui/transfer/state.hpp>

#include <hvx_core/session_bus.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace opc_ui::transfer {

struct FrameContext {
    ImportContext import;
    file_dialog::Host chooser_host;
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

}  // namespace opc_ui::transfer
