/*
 * Runs the dialog that writes our certificate as a DER and a PEM file, one frame at a time.
 * `save_as` first takes what the file chooser and the export job have answered and checks the
 * path, then copies the certificate from the engine's state, draws, and acts on the pressed
 * buttons last. What must last between frames sits in CertExportState. An export press goes
 * through `start_export` to `export_certificate` on a job thread, and a later frame's
 * `take_export_message` turns the outcome into the status line and the permission to overwrite.
 */
#include <opc_ui/trust/export_dialog.hpp>

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/trust/review.hpp>

#include <hvx_core/base64.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace opc_ui::trust {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t pem_line = 64;

// Looks at the name itself without following a symbolic link, so a link whose target is gone still
// counts as something in the way. When the lookup fails for another reason, such as a folder that
// may not be searched, the answer is false and the write is left to report the problem.
bool anything_at(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The folder was checked just before; a missing one is an error here, not something to create.
hvx_core::Status write_export(const std::string& path, std::string_view bytes) {
    hvx_core::WriteOptions options;
    options.create_parents = false;
    return hvx_core::write_file_atomic(path, bytes, options);
}

}  // namespace

std::string pem_text(std::span<const std::uint8_t> der) {
    const std::string body = hvx_core::base64::encode(der);
    std::string out = "-----BEGIN CERTIFICATE-----\n";
    // Steps through the Base64 text by 64: 100 DER bytes encode to 136 characters, which give
    // lines of 64, 64 and 8. `std::min` cuts the last piece to what is left, and empty input gives
    // no line between the armour lines.
    for (std::size_t at = 0; at < body.size(); at += pem_line) {
        out.append(body, at, std::min(pem_line, body.size() - at));
        out += '\n';
    }
    out += "-----END CERTIFICATE-----\n";
    return out;
}

ExportOutcome export_certificate(const CertificateExport& input) {
    // Checked again although the dialog has already shown a result: that one may be many frames
    // old, and this one also yields the two target names.
    auto paths = dialogs::file::check_typed_path(input.typed_path);
    if (!paths) return export_outcome::Failed{std::move(paths.error())};
    if (!input.replace) {
        // Both names are looked at before either is written, so the user hears of both files in
        // the way at once and a refusal leaves the disk as it was.
        export_outcome::Exists exists;
        for (const std::string* p : {&paths->der, &paths->pem})
            if (anything_at(*p)) exists.paths.push_back(*p);
        if (!exists.paths.empty()) return exists;
    }
    const std::string_view der(reinterpret_cast<const char*>(input.der.data()), input.der.size());
    auto written = write_export(paths->der, der);
    // The PEM is tried only once the DER is in place, so `written` holds the error of the first
    // write that failed.
    if (written) written = write_export(paths->pem, pem_text(input.der));
    if (!written) return export_outcome::Failed{"Could not write the files: " + written.error()};
    return export_outcome::Written{std::move(paths->der), std::move(paths->pem)};
}

hvx_core::Receiver<ExportOutcome> start_certificate_export(const job::ThreadStarter& start, std::function<void()> wake,
                                                           CertificateExport input) {
    // The closure owns the path and the bytes, so the job does not depend on the dialog's state
    // still being there.
    return job::spawn<ExportOutcome>(start, std::move(wake), [input = std::move(input)] { return export_certificate(input); });
}

}  // namespace opc_ui::trust

// The certificate export dialog's frame: what it takes in before drawing, the body (our
// certificate, the path with its chooser and the hints) and the footer, then the export or the
// close the user asked for.
namespace opc_ui::trust {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::TextJob;

// Copied out under the engine's read lock, which is let go before anything is drawn.
std::optional<OurCertificate> our_certificate(const live::EngineView& live) {
    // With no engine or no shared state there is nothing to read; the dialog then shows a hint in
    // place of the certificate and exports nothing.
    if (!live.engine || !live.shared) return std::nullopt;
    return live.shared->read([](const opc_engine::engine::shared::State& s) -> std::optional<OurCertificate> {
        if (!s.own_certificate) return std::nullopt;
        const trust::CertSummary summary = trust::cert_summary(*s.own_certificate);
        return OurCertificate{s.own_certificate->der, summary.subject, summary.sha1};
    });
}

void open_chooser(CertExportState& state, const dialogs::DialogTools& tools) {
    // The handle is the only way to the open chooser's answer, so a second press must not replace
    // it before `take_chooser_answer` has let it go.
    if (state.file_dialog) return;
    dialogs::file::FileRequest request{.title = "Export our certificate",
                                     .file_name = dialogs::file::suggested_file_name(state.path_text, default_export_file),
                                     .start_folder = dialogs::file::start_folder(state.path_text),
                                     .filter = dialogs::file::certificate_filter(),
                                     // Without a portal the path is typed into this dialog's own field.
                                     .prompt = false};
    state.file_dialog = dialogs::file::spawn(tools.host, std::move(request), tools.env);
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
    // The check was made before drawing, so an edit in this frame still shows the hint for the old
    // text and gets its own on the next one. A path that fails the check shows its reason here as
    // plain information, not as a problem in the status.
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
    // The field changes `path_text` in place, so an edit is found by comparing with a copy from
    // before.
    const std::string before = state.path_text;
    const dialogs::ui::PathFieldResult field = dialogs::ui::path_field(ui, state.path_text, "/path/to/halvex-client", std::nullopt);
    // The flag is cleared as it is read; otherwise the field would take the keyboard back on each
    // frame.
    if (std::exchange(state.focus, false)) ui.request_focus(field.field);
    browse = field.browse;
    // Comes before the hints are drawn, so an old outcome disappears in the same frame as the edit
    // that made it stale.
    if (state.path_text != before) path_edited(state);
    const bool entered = dialogs::ui::enter_left(ui.ctx(), field.field, state.path_focused);
    path_hints(ui, state);
    // Enter does not pass through the button's enabled test, so the missing certificate is ruled
    // out here; a running job is ruled out in `save_as`.
    return entered && certificate.has_value();
}

// Built in one place because `save_as` needs the same shell again, to forget it when the dialog
// closes.
dialogs::ui::DialogShell export_shell(const tessel_ui::Context& ctx) {
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("export-cert", "Export our certificate", icons::upload);
    shell.icon_colour = ctx.colours().text_secondary;
    shell.width = 560;
    return shell;
}

}  // namespace

ExportPresses draw_export_dialog(tessel_ui::Ui& ui, CertExportState& state,
                                 const std::optional<OurCertificate>& certificate) {
    // The labels are taken before the body runs, so an edit in this frame changes them on the next
    // one. The views stay valid because they point to string literals.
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
    // Merged only after the shell is drawn, because the footer assigns both flags outright and
    // would overwrite anything set earlier.
    presses.closing = presses.closing || dismissed;
    presses.exporting = presses.exporting || entered;
    return presses;
}

bool save_as(tessel_ui::Ui& ui, const live::EngineView& live, const dialogs::DialogTools& tools, CertExportState& state) {
    // The answers come before the check and the drawing, so a path just picked is checked, and a
    // finished job changes the labels and status, within this same frame.
    take_chooser_answer(state);
    take_export_message(state);
    check_path(state);
    const std::optional<OurCertificate> certificate = our_certificate(live);
    const ExportPresses presses = draw_export_dialog(ui, state, certificate);
    // Closing wins over a browse or export press of the same frame, and neither is started then.
    if (presses.closing) {
        dialogs::ui::forget_shell(ui.ctx(), export_shell(ui.ctx()));
        return false;
    }
    if (presses.browse) open_chooser(state, tools);
    // The job is tested again because Enter can arrive while the button is disabled. The path and
    // `replace` are read after drawing, so an edit in this frame has already withdrawn the
    // permission to overwrite.
    if (presses.exporting && certificate && !state.job)
        start_export(state, tools.start, tools.wake, certificate->der);
    return true;
}

}  // namespace opc_ui::trust

// The certificate export dialog's steps that draw nothing: taking the answers of the chooser and of
// the export job, checking the typed path and the button texts.
namespace opc_ui::trust {
namespace {

namespace files = halvex::files;

void problem(CertExportState& state, std::string text) { state.status = ExportStatus{false, std::move(text)}; }

}  // namespace

CertExportState CertExportState::open(const std::optional<std::filesystem::path>& home) {
    CertExportState state;
    // The other members keep their defaults: the field asks for the keyboard on the first frame,
    // and the empty `path_check` makes `check_path` run at once.
    state.path_text = dialogs::home_file_path(export_base_name, home);
    return state;
}

void take_chooser_answer(CertExportState& state) {
    if (!state.file_dialog) return;
    files::DialogPoll polled = dialogs::file::poll(*state.file_dialog);
    if (std::holds_alternative<files::Pending>(polled)) return;
    // An answer has come, so the handle goes whatever the answer is; while it was kept,
    // `open_chooser` did nothing.
    state.file_dialog.reset();
    // An error keeps the typed path, a picked file replaces it and drops the old outcome, and any
    // other answer leaves the state as it was.
    std::visit(hvx_core::overloaded{
                   [&](files::Failed& f) { problem(state, fmt::format("{}. Type the path instead.", f.text)); },
                   [&](files::Picked& p) {
                       state.path_text = p.path.string();
                       state.status.reset();
                       state.replace = false;
                   },
                   [](auto&) {},
               },
               polled);
}

void take_export_message(CertExportState& state) {
    std::optional<ExportOutcome> outcome =
        hvx_core::take_reply(state.job, [] { return export_outcome::Failed{"The background work failed"}; });
    if (!outcome) return;
    // The permission serves one export. If both files exist, the first press ends in Exists and
    // sets `replace`, the second overwrites them, and its outcome clears the flag here, so a third
    // press asks again.
    state.replace = false;
    std::visit(hvx_core::overloaded{
                   [&](export_outcome::Written& w) {
                       state.status = ExportStatus{true, fmt::format("Wrote {} and {}.", w.der_path, w.pem_path)};
                   },
                   [&](export_outcome::Failed& f) { problem(state, std::move(f.text)); },
                   [&](export_outcome::Exists& e) {
                       problem(state, fmt::format("{} exists already. Press Replace to overwrite it, or type another "
                                                  "name.",
                                                  fmt::join(e.paths, " and ")));
                       state.replace = true;
                   },
               },
               *outcome);
}

void check_path(CertExportState& state) {
    // The check runs once per text, not once per frame. A change on disk under the same text goes
    // unnoticed here, but `export_certificate` checks the path anew.
    if (state.path_check && state.path_check->text == state.path_text) return;
    state.path_check = PathCheck{state.path_text, dialogs::file::check_typed_path(state.path_text)};
}

std::string_view primary_label(const CertExportState& state) { return state.replace ? "Replace" : "Export"; }

std::string_view secondary_label(const CertExportState& state) {
    // An edit clears the status, so the label goes back to "Cancel" after a success.
    return state.status && state.status->success ? "Close" : "Cancel";
}

void path_edited(CertExportState& state) {
    state.status.reset();
    state.replace = false;
}

void start_export(CertExportState& state, const job::ThreadStarter& start, std::function<void()> wake,
                  std::vector<std::uint8_t> der) {
    if (state.job) return;
    // Path and permission are copied as they stand at the press, so later edits do not reach the
    // running job.
    state.job = start_certificate_export(start, std::move(wake), CertificateExport{state.path_text, std::move(der), state.replace});
}

}  // namespace opc_ui::trust
