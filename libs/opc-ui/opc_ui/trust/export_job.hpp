// Exporting the plug-in's own application certificate to a typed path: the DER bytes as they are
// and the same certificate as PEM beside them. Only the certificate is written, never its key.
// Each file goes through the safe write (a fresh temporary file beside it, flushed, then renamed),
// so a failure never leaves a torn file under either name.
#pragma once

#include <opc_ui/job/spawn.hpp>

#include <hvx_core/channel.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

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

}  // namespace opc_ui::trust
