// The answers of the connections transfer dialog's file dialogs: the export writes the file, the
// import reads the chosen one into the dialog's preview.
#include "frame/jobs.hpp"

#include "frame/shell_access.hpp"
#include "frame/dialogs/transfer_file.hpp"
#include "frame/dialogs/transfer_read.hpp"

#include "fmt/display.hpp"

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

namespace halvex::frame {

namespace {

// The dialog the answer shows in, opened when it was closed.
TransferDialog& transfer_dialog(App& app) {
    std::optional<TransferDialog>& record = ShellAccess::dialogs(app).transfer;
    if (!record) record.emplace();
    return *record;
}

}  // namespace

void finish_export(App& app, const std::filesystem::path& path) {
    TransferDialog& dialog = transfer_dialog(app);
    dialog.exported.reset();  // an earlier export's success line must not stand beside this one's failure
    hvx_core::Result<TransferText> file = write_transfer_file(app.registry(), app.project().sites);
    if (!file) {
        dialog.preview_error = file.error();
        return;
    }
    const hvx_core::Status written = hvx_core::write_file_atomic(path, file->text);
    if (!written) {
        dialog.preview_error = written.error();
        return;
    }
    dialog.exported = ExportOutcome{file->count, path, display::home_relative(path, app.home())};
    dialog.preview_error.reset();
}

void finish_import(App& app, const std::filesystem::path& path) {
    hvx_core::Result<std::string> text = hvx_core::read_file(path);
    if (!text) {
        transfer_dialog(app).preview_error = fmt::format("{}: {}", path.string(), text.error());
        return;
    }
    preview_import(app, *text);
}

void preview_import(App& app, std::string_view text) {
    TransferDialog& dialog = transfer_dialog(app);
    hvx_core::Result<transfer::TransferFile> file = transfer::read_transfer_file(text);
    if (!file) {
        dialog.preview_error = file.error();
        return;
    }
    dialog.preview = import_preview(app.registry(), *file);
    dialog.preview_error.reset();
    dialog.report.reset();
}

}  // namespace halvex::frame
