#include "frame/dialogs/transfer_dialog.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/dialogs/import_list.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

constexpr std::string_view transfer_dialog_id = "hvx-transfer";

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

}  // namespace

void show_transfer_dialog(std::optional<TransferDialog>& record, bool busy, std::vector<AppAction>& out,
                          tessel_ui::Context& ctx) {
    if (!record) return;
    TransferDialog dialog = std::move(*record);
    record.reset();
    bool export_clicked = false;
    bool close_clicked = false;
    bool choose_clicked = false;
    bool import_clicked = false;
    const bool dismissed = show_dialog(
        ctx, {transfer_dialog_id, "Import and export connections", tessel_ui::icons::arrow_left_right, 640},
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
    using Step = act::TransferConnections::Step;
    if (export_clicked && !busy) out.push_back(act::TransferConnections{Step::Export});
    if (choose_clicked && !busy) out.push_back(act::TransferConnections{Step::Import});
    if (import_clicked && !busy && dialog.preview) {
        out.push_back(act::ImportConnections{std::move(*dialog.preview)});
        dialog.preview.reset();
    }
    if (dismissed || close_clicked) {
        forget_dialog(ctx, transfer_dialog_id);
        return;
    }
    record = std::move(dialog);
}

}  // namespace halvex::frame
