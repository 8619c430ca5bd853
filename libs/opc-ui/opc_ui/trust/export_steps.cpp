// The certificate export dialog's steps that draw nothing: taking the answers of the chooser and of
// the export job, checking the typed path and the button texts.
#include <opc_ui/trust/export_dialog.hpp>

#include <opc_ui/plugin/pending_dialog.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace opc_ui::trust {
namespace {

namespace files = halvex::files;

// Overwrites any earlier outcome, since the dialog holds one status at a time.
void problem(CertExportState& state, std::string text) { state.status = ExportStatus{false, std::move(text)}; }

}  // namespace

CertExportState CertExportState::open(const std::optional<std::filesystem::path>& home) {
    CertExportState state;
    state.path_text = plugin::home_file_path(export_base_name, home);
    return state;
}

void take_chooser_answer(CertExportState& state) {
    if (!state.file_dialog) return;
    files::DialogPoll polled = dialogs::file::poll(*state.file_dialog);
    // No answer yet: the handle must stay, as the next frame polls it again.
    if (std::holds_alternative<files::Pending>(polled)) return;
    state.file_dialog.reset();
    // A picked path is treated like a typed edit and loses the old outcome and the permission to
    // overwrite. A failed chooser leaves the path alone, so the user can go on typing.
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
    // The lambda stands in for a job that ended without an answer, so that case takes the same way
    // as any other failure.
    std::optional<ExportOutcome> outcome =
        hvx_core::take_reply(state.job, [] { return export_outcome::Failed{"The background work failed"}; });
    if (!outcome) return;
    // Cleared for each outcome and set again by Exists alone, so after a failed overwrite the next
    // press looks for existing files again.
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
    // Called every frame, but the path is checked only when its text differs from the one last
    // checked; a failed check is kept as well.
    if (state.path_check && state.path_check->text == state.path_text) return;
    state.path_check = PathCheck{state.path_text, dialogs::file::check_typed_path(state.path_text)};
}

std::string_view primary_label(const CertExportState& state) { return state.replace ? "Replace" : "Export"; }

std::string_view secondary_label(const CertExportState& state) {
    // Without a status, or with a problem in it, the dialog still has something to cancel.
    return state.status && state.status->success ? "Close" : "Cancel";
}

void path_edited(CertExportState& state) {
    state.status.reset();
    state.replace = false;
}

void start_export(CertExportState& state, const job::ThreadStarter& start, std::function<void()> wake,
                  std::vector<std::uint8_t> der) {
    // One job at a time: a second would replace the receiver and lose the first one's outcome.
    if (state.job) return;
    // The job gets its own copy of the path, while `der` is moved since the caller passed it by
    // value.
    state.job = start_certificate_export(start, std::move(wake), CertificateExport{state.path_text, std::move(der), state.replace});
}

}  // namespace opc_ui::trust
