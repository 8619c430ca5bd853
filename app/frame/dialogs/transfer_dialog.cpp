#include "frame/dialogs/transfer_dialog.hpp"

#include "frame/app.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/jobs.hpp"
#include "frame/dialogs/transfer_file.hpp"

#include <hvx_core/file_write.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace halvex::frame {

namespace {

constexpr std::string_view dialog_id = "hvx-transfer";

void section_label(tessel_ui::Ui& ui, std::string_view text) {
    tessel_ui::widgets::paragraph(ui, text, tessel_ui::FontId::proportional(12), ui.colours().text_secondary);
}

}  // namespace

std::string import_button_text(std::size_t count) {
    return fmt::format("Import {} connection{}", count, count == 1 ? "" : "s");
}

void show_transfer_dialog(App& app, tessel_ui::Context& ctx) {
    if (!app.transfer_dialog) return;
    TransferDialog dialog = std::move(*app.transfer_dialog);
    app.transfer_dialog.reset();
    const bool busy = app.job_rx.has_value();
    bool export_clicked = false;
    bool close_clicked = false;
    const bool dismissed = show_dialog(
        ctx, {dialog_id, "Import and export connections", tessel_ui::icons::arrow_left_right, 640},
        [&](tessel_ui::Ui& body) {
            const tessel_ui::theme::Colours& c = body.colours();
            const tessel_ui::FontId font = tessel_ui::FontId::proportional(12);
            body.set_spacing({8, 10});
            tessel_ui::widgets::paragraph(body,
                                          "Moves connections of every protocol between machines as one JSON file, with "
                                          "every option of each. Passwords and key passphrases stay in this machine's "
                                          "keychain: an imported connection asks for its own.",
                                          font, c.text_secondary);
            section_label(body, "Export");
            export_row(body, export_clicked, busy, dialog.exported);
            section_label(body, "Import");
            tessel_ui::widgets::paragraph(body,
                                          "An Halvex, Pellam or Tamsel export. Register maps and topic maps do not come "
                                          "along: copy them into the project's maps folder.",
                                          font, c.text_secondary);
            // Choosing the file to import is not offered yet: the button shows where it goes.
            tessel_ui::widgets::ButtonSpec choose;
            choose.icon = tessel_ui::icons::upload;
            choose.label = dialog.preview ? "Choose another file…" : "Choose file…";
            choose.enabled = false;
            tessel_ui::widgets::button(body, choose);
            if (dialog.preview) import_select_all(body, dialog.preview->entries, dialog.preview->selection);
            if (dialog.preview_error) tessel_ui::widgets::paragraph(body, *dialog.preview_error, font, c.bad);
        },
        [&](tessel_ui::Ui& footer) {
            if (dialog.preview) {
                tessel_ui::widgets::ButtonSpec import;
                const std::string label = import_button_text(dialog.preview->selection.size());
                import.label = label;
                import.kind = tessel_ui::widgets::ButtonKind::Primary;
                import.enabled = false;  // importing the selection is not offered yet
                tessel_ui::widgets::button(footer, import);
            }
            tessel_ui::widgets::ButtonSpec close_button;
            close_button.label = "Close";
            if (tessel_ui::widgets::button(footer, close_button).clicked_or_activated()) close_clicked = true;
        });
    if (export_clicked && !busy) start_job(app, job_kind::export_connections);
    if (dismissed || close_clicked) {
        forget_dialog(ctx, dialog_id);
        return;
    }
    app.transfer_dialog = std::move(dialog);
}

void finish_export(App& app, const std::filesystem::path& path) {
    if (!app.transfer_dialog) app.transfer_dialog.emplace();
    TransferDialog& dialog = *app.transfer_dialog;
    hvx_core::Result<TransferText> file = write_transfer_file(app.registry, app.project.sites);
    if (!file) {
        dialog.preview_error = file.error();
        return;
    }
    const hvx_core::Status written = hvx_core::write_file_atomic(path, file->text);
    if (!written) {
        dialog.preview_error = written.error();
        return;
    }
    dialog.exported = ExportOutcome{file->count, path};
    dialog.preview_error.reset();
}

}  // namespace halvex::frame
