#include "frame/dialogs/transfer_dialog.hpp"

#include "frame/shell_access.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/dialogs/import_list.hpp"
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

#include <algorithm>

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

std::string imported_text(const ImportReport& report) {
    const std::size_t count = report.imported.size();
    std::string text = fmt::format("Imported {} connection{}", count, count == 1 ? "" : "s");
    if (report.skipped > 0) text += fmt::format(", {} skipped", report.skipped);
    return text + ".";
}

std::vector<project::ProjectSite> sites_to_bring(const std::vector<project::ProjectSite>& file_sites,
                                                 const std::vector<project::ProjectSite>& project_sites,
                                                 const std::set<std::string>& filed) {
    std::vector<project::ProjectSite> out;
    for (const project::ProjectSite& site : file_sites) {
        const bool known = project::site_index(project_sites, site.id) ||
                           std::any_of(out.begin(), out.end(), [&](const auto& s) { return s.id == site.id; });
        if (filed.contains(site.id) && !known) out.push_back(site);
    }
    return out;
}

namespace {

// The preview's box: "Select all" over the rows.
void preview_box(tessel_ui::Ui& ui, ImportList& preview) {
    constexpr float header_height = 24;
    constexpr float gap = 8;
    const tessel_ui::Rect box = ui.allocate({ui.available_width(), header_height + gap + import_list_height(preview) + 12},
                                            tessel_ui::Sense::Hover, "hvx-import-preview")
                                    .rect;
    ui.painter().rect(box, 6, ui.colours().field, tessel_ui::Stroke{1, ui.colours().border});
    ui.child(tessel_ui::Rect({box.min.x + 10, box.min.y + 6}, {box.max.x - 10, box.max.y - 6}), [&](tessel_ui::Ui& inner) {
        inner.vertical([&](tessel_ui::Ui& column) {
            column.set_spacing({8, gap});
            import_select_all(column, preview.entries, preview.selection);
            import_list(column, preview);
        });
    });
}

// What the last import did: the summary in green, or in amber when something went wrong, then the
// remarks and the problems.
void report_lines(tessel_ui::Ui& ui, const ImportReport& report) {
    const tessel_ui::theme::Colours& c = ui.colours();
    tessel_ui::widgets::paragraph(ui, imported_text(report), tessel_ui::FontId::proportional(12),
                                  report.problems.empty() ? c.good : c.warn);
    for (const auto* lines : {&report.notes, &report.problems})
        for (const std::string& line : *lines)
            tessel_ui::widgets::paragraph(ui, line, tessel_ui::FontId::proportional(11), c.text_muted);
}

// Imports the preview's selected entries, files the connections under the sites the file brings and
// shows them opened in the explorer, then tells the user in the toast.
ImportReport run_import(App& app, const ImportList& preview) {
    PluginCtx plugin_ctx = app.shell_ctx();
    ImportReport report = import_selected(app.registry(), plugin_ctx, preview);
    ShellAccess::registry(app).merge_connections();
    std::set<std::string> filed;
    for (const std::string& id : report.imported)
        if (const ConnectionSummary* summary = app.registry().summary(id)) filed.insert(summary->site);
    std::vector<project::ProjectSite> brought = sites_to_bring(preview.sites, app.project().sites, filed);
    if (!brought.empty()) {
        project::Project& project = ShellAccess::project(app);
        project.sites.insert(project.sites.end(), brought.begin(), brought.end());
        project.dirty = true;
    }
    for (const std::string& site : filed) ShellAccess::explorer(app).expanded.insert("s:" + site);
    const std::size_t count = report.imported.size();
    app.notify(Notice{fmt::format("Imported {} connection{}", count, count == 1 ? "" : "s"),
                      "Nothing is dialled: open one when you need it", std::string(tessel_ui::icons::upload),
                      report.problems.empty() ? Tone::Good : Tone::Warning});
    return report;
}

}  // namespace

void show_transfer_dialog(std::optional<TransferDialog>& record, App& app, tessel_ui::Context& ctx) {
    if (!record) return;
    TransferDialog dialog = std::move(*record);
    record.reset();
    const bool busy = app.file_dialog_busy();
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
            if (dialog.preview) preview_box(body, *dialog.preview);
            if (dialog.report) report_lines(body, *dialog.report);
            if (dialog.preview_error) tessel_ui::widgets::paragraph(body, *dialog.preview_error, font, c.bad);
        },
        [&](tessel_ui::Ui& footer) {
            if (dialog.preview) {
                tessel_ui::widgets::ButtonSpec import;
                const std::string label = import_button_text(dialog.preview->selection.size());
                import.label = label;
                import.kind = tessel_ui::widgets::ButtonKind::Primary;
                import.enabled = !busy && !dialog.preview->selection.empty();
                if (tessel_ui::widgets::button(footer, import).clicked_or_activated()) import_clicked = true;
            }
            tessel_ui::widgets::ButtonSpec close_button;
            close_button.label = "Close";
            if (tessel_ui::widgets::button(footer, close_button).clicked_or_activated()) close_clicked = true;
        });
    if (export_clicked && !busy) start_job(app, JobKind::ExportConnections);
    if (choose_clicked && !busy) start_job(app, JobKind::ImportConnections);
    if (import_clicked && !busy && dialog.preview) {
        const ImportList preview = std::move(*dialog.preview);
        dialog.preview.reset();
        dialog.report = run_import(app, preview);
    }
    if (dismissed || close_clicked) {
        forget_dialog(ctx, dialog_id);
        return;
    }
    record = std::move(dialog);
}

void finish_export(App& app, const std::filesystem::path& path) {
    if (!ShellAccess::dialogs(app).transfer) ShellAccess::dialogs(app).transfer.emplace();
    TransferDialog& dialog = *ShellAccess::dialogs(app).transfer;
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

}  // namespace halvex::frame

namespace halvex::frame {

void finish_import(App& app, const std::filesystem::path& path) {
    if (!ShellAccess::dialogs(app).transfer) ShellAccess::dialogs(app).transfer.emplace();
    TransferDialog& dialog = *ShellAccess::dialogs(app).transfer;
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
    dialog.preview = import_preview(app.registry(), *file);
    dialog.preview_error.reset();
    dialog.report.reset();
}

}  // namespace halvex::frame
