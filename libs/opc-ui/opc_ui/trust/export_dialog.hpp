// The export of our own application-instance certificate as a DER and a PEM file, for a server administrator
// to add to the server's trusted client certificates. Its state belongs to whoever holds the dialog open
// (the plug-in's dialog slot, or the connection dialog that nests it); both start it the same way and draw
// it with `save_as`. The writing runs on an "opc-job" thread and the file chooser on its own: the window
// only polls their answers, so dropping the state mid-way drops the answers and nothing else.
//
// The export job writes to the typed path the DER bytes as they are and the same certificate as PEM beside
// them. Only the certificate is written, never its key. Each file goes through the safe write (a fresh
// temporary file beside it, flushed, then renamed), so a failure never leaves a torn file under either name.
#pragma once

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/job/spawn.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace opc_ui::live {
struct EngineView;
}
namespace opc_ui::dialogs {
struct DialogTools;
}

namespace opc_ui::trust {

struct CertificateExport {
    std::string typed_path;          // as the user typed it
    std::vector<std::uint8_t> der;   // the engine's own certificate
    bool replace = false;            // the user agreed to overwrite existing files
};

namespace export_outcome {
struct Written {
    std::string der_path;
    std::string pem_path;
    friend bool operator==(const Written&, const Written&) = default;
};
// The targets already there (DER before PEM); nothing was written.
struct Exists {
    std::vector<std::string> paths;
    friend bool operator==(const Exists&, const Exists&) = default;
};
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace export_outcome
using ExportOutcome = std::variant<export_outcome::Written, export_outcome::Exists, export_outcome::Failed>;

// The certificate as PEM: the armour lines around the Base64 text in lines of 64 characters, each
// line ending in a line feed.
std::string pem_text(std::span<const std::uint8_t> der);

// The job's work: the path checked by dialogs::file::check_typed_path (its message as Failed), the
// targets that exist answered as Exists unless `replace`, then both files written; a system error
// is "Could not write the files: <text>" (a DER file already in place stays).
ExportOutcome export_certificate(const CertificateExport& input);

// The same on an "opc-job" thread.
hvx_core::Receiver<ExportOutcome> start_certificate_export(const job::ThreadStarter& start, std::function<void()> wake,
                                                           CertificateExport input);

// The last outcome the dialog shows.
struct ExportStatus {
    bool success = false;  // else a problem
    std::string text;
    friend bool operator==(const ExportStatus&, const ExportStatus&) = default;
};

// The last check of the path text: the text it was made for and what it found.
struct PathCheck {
    std::string text;
    hvx_core::Result<dialogs::file::TypedPaths> result;
};

struct CertExportState {
    std::optional<dialogs::file::DialogHandle> file_dialog;
    std::optional<hvx_core::Receiver<ExportOutcome>> job;
    std::string path_text;
    std::optional<PathCheck> path_check;
    std::optional<ExportStatus> status;
    bool replace = false;       // the last export found the files; the next one overwrites them
    bool focus = true;          // the path field takes the keyboard on the next frame
    bool path_focused = false;  // the path field held the keyboard in the last frame (Enter leaves it)

    // "opc-ui-client" in the home folder, or in "." without one; the field to be focused.
    static CertExportState open(const std::optional<std::filesystem::path>& home);
};

inline constexpr std::string_view export_base_name = "opc-ui-client";
inline constexpr std::string_view default_export_file = "opc-ui-client.pem";

// The steps of one frame that draw nothing, in their order.
// The chooser's answer, when it has come: a picked path replaces the text; an error is a problem.
void take_chooser_answer(CertExportState& state);
// The job's message, when it has come; a job gone without one is "The background work failed".
void take_export_message(CertExportState& state);
// Checks the path text again when it changed since the last check.
void check_path(CertExportState& state);

// "Replace" after an export found the files, else "Export".
std::string_view primary_label(const CertExportState& state);
// "Close" after a success, else "Cancel".
std::string_view secondary_label(const CertExportState& state);

// The user edited the path: the old outcome and the permission to overwrite no longer hold.
void path_edited(CertExportState& state);

// Starts the export of `der` to the path as typed, with the permission to overwrite when given;
// nothing while a job runs.
void start_export(CertExportState& state, const job::ThreadStarter& start, std::function<void()> wake,
                  std::vector<std::uint8_t> der);

// Our certificate as the dialog shows and exports it.
struct OurCertificate {
    std::vector<std::uint8_t> der;
    std::string subject;
    std::string sha1;
};

// What the user pressed in one drawn frame.
struct ExportPresses {
    bool browse = false;  // "Browse…"
    bool exporting = false;  // the primary button, or Enter leaving the path field
    bool closing = false;    // the secondary or the close button, Escape, the backdrop
};
// Draws the dialog as the state stands, without a certificate when there is none; the path text
// is edited in place (an edit clears the outcome) and the presses are for the caller to act on.
ExportPresses draw_export_dialog(tessel_ui::Ui& ui, CertExportState& state,
                                 const std::optional<OurCertificate>& certificate);

// One frame of the dialog; true while it stays open. The live link gives the certificate (when its
// engine has one), the tools the file chooser and the job starter.
bool save_as(tessel_ui::Ui& ui, const live::EngineView& live, const dialogs::DialogTools& tools, CertExportState& state);

}  // namespace opc_ui::trust
