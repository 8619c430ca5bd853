/*
 * Advances the dialog by polling the file chooser and the background job and by starting what a
 * button asked for. The running job lives in `dialog.job`: `take_job_result` takes it out, and its
 * handler puts it back while no answer has come. `run_action` starts nothing while that slot is
 * filled, so one job runs at a time. An export that finds a file in its way ends with a question,
 * and `replace_path` carries the user's agreement into the next export. The bool results tell the
 * caller whether the dialog is finished.
 */
#include <opc_ui/transfer/dialog.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/transfer/export_file.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace opc_ui::transfer {
namespace {

namespace files = halvex::files;

// Path comparisons and jobs use this form, so stray blanks around the typed text neither reach the
// file system nor make an agreed `replace_path` look like another path.
std::string trimmed_path(const TransferDialog& dialog) {
    return std::string(hvx_core::unicode::trim(dialog.path));
}

// Just Written closes the dialog. Exists and Failed leave it open with a status, so the user can
// press again or change the path.
bool export_written(TransferDialog& dialog, ImportContext& context, transfer::WriteOutcome& outcome) {
    return std::visit(hvx_core::overloaded{
                          [&](transfer::outcome::Written&) {
                              action::toast(context.toasts, "Connections exported",
                                            fmt::format("{} · no secrets", trimmed_path(dialog)),
                                            tessel_ui::icons::check_circle_2);
                              return true;
                          },
                          [&](transfer::outcome::Exists& e) {
                              dialog.status = fmt::format("{} is there already. Press Export again to replace it.",
                                                          e.path);
                              // Storing the path instead of a flag ties the agreement to this one
                              // file.
                              dialog.replace_path = e.path;
                              return false;
                          },
                          [&](transfer::outcome::Failed& f) {
                              dialog.status = fmt::format("Could not export: {}", f.text);
                              return false;
                          },
                      },
                      outcome);
}

bool exported(TransferDialog& dialog, ImportContext& context, job::Exporting& running) {
    // Nothing comes back while the job still runs; a channel closed without a reply yields the
    // Failed built here, so a thread that never started ends as an ordinary error.
    auto outcome = hvx_core::take_reply(running.rx, [] { return transfer::outcome::Failed{std::string(job_failed)}; });
    if (!outcome) {
        // `take_job_result` has already emptied the slot. Without putting the job back, its
        // receiver would be destroyed and the result lost.
        dialog.job = std::move(running);
        return false;
    }
    return export_written(dialog, context, *outcome);
}

void file_read(TransferDialog& dialog, ImportContext& context, job::Reading& running) {
    auto taken = hvx_core::take_reply(running.rx, [] { return hvx_core::fail(std::string(job_failed)); });
    if (!taken) {
        dialog.job = std::move(running);
        return;
    }
    transfer::ConnectionsRead read = std::move(*taken);
    // A failed read leaves the earlier preview and its choices as they were.
    if (!read) {
        dialog.status = fmt::format("Could not read the file: {}", read.error());
        return;
    }
    // The new rows replace the old ones entirely, including ticks and conflict choices made on a
    // file read before.
    dialog.preview = build_preview(std::move(*read), context.store);
    if (dialog.preview.empty()) dialog.status = "The file holds no connections.";
    else dialog.status.reset();
}

bool passwords_checked(TransferDialog& dialog, ImportContext& context, job::CheckingPasswords& running) {
    // Empty is the one status that waits. An answer and a closed channel both go on to the apply,
    // since the bool itself says nothing: an id the worker could not look up is simply not Present
    // in the cache and will ask for its password.
    if (running.rx.try_recv().status == hvx_core::RecvStatus::Empty) {
        dialog.job = std::move(running);
        return false;
    }
    return apply_import(dialog, context, std::move(running.profiles), running.choices);
}

void start_export(TransferDialog& dialog, FrameContext& context) {
    if (!context.import.store) return;
    std::vector<std::string> chosen;
    for (const ExportRow& row : dialog.connections)
        if (row.chosen) chosen.push_back(row.id);
    const std::string path = trimmed_path(dialog);
    // An unset `replace_path` equals no path, so a first export never replaces. Say "/tmp/a.json"
    // was agreed to: exporting there again passes true, while editing the field to "/tmp/b.json"
    // passes false and the job asks anew.
    transfer::ExportWrite write{transfer::export_text(*context.import.store, chosen), path,
                                     dialog.replace_path == path};
    dialog.job = job::Exporting{
        transfer::start_export_write(context.start, context.import.wake, std::move(write))};
}

void start_read(TransferDialog& dialog, FrameContext& context) {
    // The closure owns a copy of the path, because the user may edit the field while the thread
    // reads.
    auto work = [path = trimmed_path(dialog)] { return transfer::read_connections_file(path); };
    dialog.job = job::Reading{opc_ui::job::spawn<transfer::ConnectionsRead>(context.start, context.import.wake, work)};
}

}  // namespace

std::optional<TransferAction> take_chooser_answer(TransferDialog& dialog) {
    if (!dialog.chooser) return std::nullopt;
    files::DialogPoll polled = dialogs::file::poll(dialog.chooser->handle);
    if (std::holds_alternative<files::Pending>(polled)) return std::nullopt;
    // Read before the reset below destroys the chooser that holds it.
    const TransferMode opened_for = dialog.chooser->mode;
    dialog.chooser.reset();
    if (auto* failed = std::get_if<files::Failed>(&polled)) {
        dialog.status = fmt::format("{}. Type the path instead.", failed->text);
        return std::nullopt;
    }
    auto* picked = std::get_if<files::Picked>(&polled);
    // A chooser closed without a pick changes nothing. An answer for the other mode is dropped
    // too: if a Save chooser was opened for an export and the user has since switched to Import,
    // its path must not become the file to read.
    if (!picked || opened_for != dialog.mode) return std::nullopt;
    dialog.path = picked->path.string();
    dialog.status.reset();
    // The read is handed back as an action instead of being started here, because this function
    // has no thread starter.
    if (opened_for == TransferMode::Import) return TransferAction::ReadFile;
    // The desktop's Save chooser has asked about a file that is there already.
    dialog.replace_path = trimmed_path(dialog);
    return std::nullopt;
}

bool take_job_result(TransferDialog& dialog, ImportContext& context) {
    if (!dialog.job) return false;
    // The job is moved out and the slot emptied before the visit, so a handler can assign
    // `dialog.job` without destroying the object it is working on.
    TransferJob running = std::move(*dialog.job);
    dialog.job.reset();
    return std::visit(hvx_core::overloaded{
                          [&](job::Exporting& j) { return exported(dialog, context, j); },
                          [&](job::Reading& j) {
                              file_read(dialog, context, j);
                              return false;
                          },
                          [&](job::CheckingPasswords& j) { return passwords_checked(dialog, context, j); },
                      },
                      running);
}

void switch_mode(TransferDialog& dialog, TransferMode mode, const std::string& default_path) {
    // Returning early keeps a path the user has typed when the current mode is chosen again.
    if (mode == dialog.mode) return;
    dialog.mode = mode;
    dialog.status.reset();
    // A real switch discards the typed path: Export starts from the default, Import from an empty
    // field. An open chooser is left running, and `take_chooser_answer` sorts out its answer by
    // mode.
    dialog.path = mode == TransferMode::Export ? default_path : std::string();
}

void open_chooser(TransferDialog& dialog, const FrameContext& context) {
    if (dialog.chooser) return;
    const std::string path = trimmed_path(dialog);
    dialogs::file::FileRequest request{.title = "Import connections",
                                     .file_name = std::nullopt,
                                     .start_folder = dialogs::file::start_folder(path),
                                     .filter = dialogs::file::json_filter(),
                                     // Without a portal the path is typed into this dialog's own field.
                                     .prompt = false};
    // The request starts as the import's; an export differs in its title and in suggesting a file
    // name.
    if (dialog.mode == TransferMode::Export) {
        request.title = "Export connections";
        request.file_name = dialogs::file::suggested_file_name(path, transfer::export_file_name);
    }
    // The mode is kept beside the handle because the dialog's own mode may change before the
    // answer comes.
    dialog.chooser = PendingChooser{dialogs::file::spawn(context.chooser_host, std::move(request), context.env), dialog.mode};
}

bool run_action(TransferDialog& dialog, TransferAction action, FrameContext& context) {
    // Assigning a second job would destroy the first one's receiver and lose its result.
    if (dialog.job) return false;
    switch (action) {
    // Export and ReadFile just start a job, so closing is decided later by `take_job_result`.
    // Import may finish within this call and then answers true itself.
    case TransferAction::Export: start_export(dialog, context); return false;
    case TransferAction::ReadFile: start_read(dialog, context); return false;
    case TransferAction::Import: return import_action(dialog, context.import);
    }
    return false;
}

std::size_t export_count(const TransferDialog& dialog) {
    return static_cast<std::size_t>(
        std::count_if(dialog.connections.begin(), dialog.connections.end(), [](const ExportRow& r) { return r.chosen; }));
}

std::size_t import_count(const TransferDialog& dialog) {
    return static_cast<std::size_t>(
        std::count_if(dialog.preview.begin(), dialog.preview.end(), [](const PreviewRow& r) { return r.selected; }));
}

// There is no catch-all case, so a new job type does not compile until it has a text here. The
// views point at literals and stay valid after the job is gone.
std::string_view busy_text(const TransferJob& job) {
    return std::visit(hvx_core::overloaded{
                          [](const job::Exporting&) { return std::string_view("Writing the file…"); },
                          [](const job::Reading&) { return std::string_view("Reading the file…"); },
                          [](const job::CheckingPasswords&) { return std::string_view("Checking the saved passwords…"); },
                      },
                      job);
}

}  // namespace opc_ui::transfer
