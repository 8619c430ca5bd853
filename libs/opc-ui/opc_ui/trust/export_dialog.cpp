// The certificate export dialog's frame: what it takes in before drawing, the body (our
// certificate, the path with its chooser and the hints) and the footer, then the export or the
// close the user asked for.
#include <opc_ui/trust/export_dialog.hpp>

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/trust/review.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

namespace opc_ui::trust {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::TextJob;

// Copied out under the engine's read lock, which is let go before anything is drawn.
std::optional<OurCertificate> our_certificate(const live::LiveLink& live) {
    if (!live.engine || !live.shared) return std::nullopt;
    return live.shared->read([](const opc_engine::engine::shared::State& s) -> std::optional<OurCertificate> {
        if (!s.own_certificate) return std::nullopt;
        const trust::CertSummary summary = trust::cert_summary(*s.own_certificate);
        return OurCertificate{s.own_certificate->der, summary.subject, summary.sha1};
    });
}

void open_chooser(CertExportState& state, const OpcPlugin& plugin) {
    if (state.file_dialog) return;
    dialogs::file::FileRequest request{.title = "Export our certificate",
                                     .file_name = dialogs::file::suggested_file_name(state.path_text, default_export_file),
                                     .start_folder = dialogs::file::start_folder(state.path_text),
                                     .filter = dialogs::file::certificate_filter(),
                                     // Without a portal the path is typed into this dialog's own field.
                                     .prompt = false};
    state.file_dialog = dialogs::file::spawn(plugin.dialog_host(), std::move(request), plugin.environment());
}

void one_line(tessel_ui::Ui& ui, std::string_view text, FontId font, tessel_ui::Colour colour) {
    dialogs::ui::text_value(ui, TextJob::simple(text, font, colour, ui.available_width()));
}

void certificate_lines(tessel_ui::Ui& ui, const std::optional<OurCertificate>& certificate) {
    const tessel_ui::theme::Colours& c = ui.colours();
    if (!certificate) {
        dialogs::ui::hint(ui, icons::alert_circle, "The engine has no certificate of ours to export (this run has no engine).",
                 c.bad);
        return;
    }
    one_line(ui, certificate->subject, tessel_ui::theme::medium(12), c.text);
    one_line(ui, fmt::format("SHA-1 {}", certificate->sha1), FontId::monospace(11), c.text_secondary);
}

void path_hints(tessel_ui::Ui& ui, const CertExportState& state) {
    const tessel_ui::theme::Colours& c = ui.colours();
    if (state.path_check) {
        const auto& checked = state.path_check->result;
        dialogs::ui::hint(ui, icons::info, checked ? fmt::format("Writes `{}` and `{}`.", checked->der, checked->pem) : checked.error());
    }
    if (state.job) dialogs::ui::hint(ui, icons::refresh_cw, "Writing the files…");
    if (state.status)
        dialogs::ui::hint(ui, state.status->success ? icons::check_circle_2 : icons::alert_circle, state.status->text,
                 state.status->success ? c.good : c.bad);
    dialogs::ui::hint(ui, icons::lock,
             "Only the public certificate is written, never the private key. Add it to the server's list of trusted "
             "client certificates.");
}

// The body; true when Enter left the path field.
bool body(tessel_ui::Ui& ui, CertExportState& state, const std::optional<OurCertificate>& certificate,
          bool& browse) {
    const tessel_ui::theme::Colours& c = ui.colours();
    certificate_lines(ui, certificate);
    ui.add_space(6);
    one_line(ui, "Where to write the files", tessel_ui::theme::medium(12), c.text);
    const std::string before = state.path_text;
    const dialogs::ui::PathFieldResult field = dialogs::ui::path_field(ui, state.path_text, "/path/to/halvex-client", std::nullopt);
    if (std::exchange(state.focus, false)) ui.request_focus(field.field);
    browse = field.browse;
    if (state.path_text != before) path_edited(state);
    const bool entered = dialogs::ui::enter_left(ui.ctx(), field.field, state.path_focused);
    path_hints(ui, state);
    return entered && certificate.has_value();
}

dialogs::ui::DialogShell export_shell(const tessel_ui::Context& ctx) {
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("export-cert", "Export our certificate", icons::upload);
    shell.icon_colour = ctx.colours().text_secondary;
    shell.width = 560;
    return shell;
}

}  // namespace

ExportPresses draw_export_dialog(tessel_ui::Ui& ui, CertExportState& state,
                                 const std::optional<OurCertificate>& certificate) {
    const std::string_view primary = primary_label(state);
    const std::string_view secondary = secondary_label(state);
    tessel_ui::Context& ctx = ui.ctx();
    ExportPresses presses;
    bool entered = false;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, export_shell(ctx), [&](tessel_ui::Ui& inside) { entered = body(inside, state, certificate, presses.browse); },
        [&](tessel_ui::Ui& footer) {
            const widgets::ButtonSpec go{
                .label = primary, .kind = widgets::ButtonKind::Primary, .enabled = certificate && !state.job};
            presses.exporting = widgets::button(footer, go).clicked_or_activated();
            presses.closing = widgets::button(footer, {.label = secondary}).clicked_or_activated();
        });
    presses.closing = presses.closing || dismissed;
    presses.exporting = presses.exporting || entered;
    return presses;
}

bool save_as(tessel_ui::Ui& ui, OpcPlugin& plugin, CertExportState& state) {
    take_chooser_answer(state);
    take_export_message(state);
    check_path(state);
    const std::optional<OurCertificate> certificate = our_certificate(plugin.live());
    const ExportPresses presses = draw_export_dialog(ui, state, certificate);
    if (presses.closing) {
        dialogs::ui::forget_shell(ui.ctx(), export_shell(ui.ctx()));
        return false;
    }
    if (presses.browse) open_chooser(state, plugin);
    if (presses.exporting && certificate && !state.job)
        start_export(state, plugin.job_starter(), plugin.wake_callback(), certificate->der);
    return true;
}

}  // namespace opc_ui::trust
