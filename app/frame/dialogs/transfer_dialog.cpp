#include "frame/dialogs/transfer_dialog.hpp"

#include "frame/app.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/jobs.hpp"
#include "frame/dialogs/transfer_file.hpp"
#include "frame/dialogs/transfer_read.hpp"

#include "fmt/display.hpp"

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

std::string preview_row_text(const ImportList& list, std::size_t row) {
    const ImportEntry& entry = list.entries[row];
    if (entry.problem) return "can't import · " + *entry.problem;
    const ImportSource& source = *list.sources[row];
    std::string text = entry.name + " · " + source.summary;
    if (source.already_saved) text += " · already saved";
    if (source.note) text += " · needs attention: " + *source.note;
    return text;
}

std::string import_button_text(std::size_t count) {
    return fmt::format("Import {} connection{}", count, count == 1 ? "" : "s");
}

void show_transfer_dialog(App& app, tessel_ui::Context& ctx) {
    if (!app.dialogs.transfer) return;
    TransferDialog dialog = std::move(*app.dialogs.transfer);
    app.dialogs.transfer.reset();
    const bool busy = app.file_dialog.busy();
    bool export_clicked = false;
    bool close_clicked = false;
    bool choose_clicked = false;
    bool import_clicked = false;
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
            tessel_ui::widgets::ButtonSpec choose;
            choose.icon = tessel_ui::icons::upload;
            choose.label = dialog.preview ? "Choose another file…" : "Choose file…";
            choose.enabled = !busy;
            if (tessel_ui::widgets::button(body, choose).clicked_or_activated()) choose_clicked = true;
            if (dialog.preview) {
                import_select_all(body, dialog.preview->entries, dialog.preview->selection);
                for (std::size_t i = 0; i < dialog.preview->entries.size(); ++i)
                    tessel_ui::widgets::paragraph(body, preview_row_text(*dialog.preview, i), font,
                                                  dialog.preview->entries[i].problem ? c.bad : c.text_secondary);
            }
            for (const std::string& line : dialog.report) tessel_ui::widgets::paragraph(body, line, font, c.text_secondary);
            if (dialog.preview_error) tessel_ui::widgets::paragraph(body, *dialog.preview_error, font, c.bad);
        },
        [&](tessel_ui::Ui& footer) {
            if (dialog.preview) {
                tessel_ui::widgets::ButtonSpec import;
                const std::string label = import_button_text(dialog.preview->selection.size());
                import.label = label;
                import.kind = tessel_ui::widgets::ButtonKind::Primary;
                import.enabled = !dialog.preview->selection.empty();
                if (tessel_ui::widgets::button(footer, import).clicked_or_activated()) import_clicked = true;
            }
            tessel_ui::widgets::ButtonSpec close_button;
            close_button.label = "Close";
            if (tessel_ui::widgets::button(footer, close_button).clicked_or_activated()) close_clicked = true;
        });
    if (export_clicked && !busy) start_job(app, JobKind::ExportConnections);
    if (choose_clicked && !busy) start_job(app, JobKind::ImportConnections);
    if (import_clicked && dialog.preview) {
        PluginCtx ctx = app.shell_ctx();
        dialog.report = import_selected(app.registry, ctx, *dialog.preview);
        const std::size_t tried = dialog.preview->selection.size();
        dialog.preview.reset();
        app.registry.merge_connections();
        if (dialog.report.empty()) dialog.report.push_back(fmt::format("Imported {} connection{}.", tried, tried == 1 ? "" : "s"));
    }
    if (dismissed || close_clicked) {
        forget_dialog(ctx, dialog_id);
        return;
    }
    app.dialogs.transfer = std::move(dialog);
}

void finish_export(App& app, const std::filesystem::path& path) {
    if (!app.dialogs.transfer) app.dialogs.transfer.emplace();
    TransferDialog& dialog = *app.dialogs.transfer;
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
    dialog.exported = ExportOutcome{file->count, path, display::home_relative(path, app.home)};
    dialog.preview_error.reset();
}

}  // namespace halvex::frame

namespace halvex::frame {

void finish_import(App& app, const std::filesystem::path& path) {
    if (!app.dialogs.transfer) app.dialogs.transfer.emplace();
    TransferDialog& dialog = *app.dialogs.transfer;
    hvx_core::Result<std::string> text = hvx_core::read_file(path);
    if (!text) {
        dialog.preview_error = fmt::format("{}: {}", path.string(), text.error());
        return;
    }
    hvx_core::Result<TransferFile> file = read_transfer_file(*text);
    if (!file) {
        dialog.preview_error = file.error();
        return;
    }
    dialog.preview = import_preview(app.registry, *file);
    dialog.preview_error.reset();
    dialog.report.clear();
}

}  // namespace halvex::frame
