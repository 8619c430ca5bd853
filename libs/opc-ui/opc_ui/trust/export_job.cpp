/*
 * Turns a typed path and the DER bytes of a certificate into two files, or into an outcome that
 * says why not. `export_certificate` does the work in order: check the path, look for files in the
 * way, write the DER, then the PEM built by `pem_text`. `start_certificate_export` runs it on
 * another thread and hands back the receiver for its single outcome.
 */
#include <opc_ui/trust/export_job.hpp>

#include <opc_ui/dialogs/file_dialogs.hpp>

#include <hvx_core/base64.hpp>
#include <hvx_core/file_write.hpp>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace opc_ui::trust {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t pem_line = 64;

// A dangling symbolic link counts as present, because the link itself is examined and not its
// target.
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
    // A body of 130 characters would not occur, as Base64 comes in fours; 132 gives lines of 64,
    // 64 and 4.
    for (std::size_t at = 0; at < body.size(); at += pem_line) {
        out.append(body, at, std::min(pem_line, body.size() - at));
        out += '\n';
    }
    out += "-----END CERTIFICATE-----\n";
    return out;
}

ExportOutcome export_certificate(const CertificateExport& input) {
    auto paths = dialogs::file::check_typed_path(input.typed_path);
    if (!paths) return export_outcome::Failed{std::move(paths.error())};
    if (!input.replace) {
        export_outcome::Exists exists;
        for (const std::string* p : {&paths->der, &paths->pem})
            if (anything_at(*p)) exists.paths.push_back(*p);
        // Leaves before the first write, so the caller can ask and call again with `replace` set.
        if (!exists.paths.empty()) return exists;
    }
    const std::string_view der(reinterpret_cast<const char*>(input.der.data()), input.der.size());
    auto written = write_export(paths->der, der);
    if (written) written = write_export(paths->pem, pem_text(input.der));
    if (!written) return export_outcome::Failed{"Could not write the files: " + written.error()};
    return export_outcome::Written{std::move(paths->der), std::move(paths->pem)};
}

hvx_core::Receiver<ExportOutcome> start_certificate_export(const job::ThreadStarter& start, std::function<void()> wake,
                                                           CertificateExport input) {
    // The input moves into the closure, which keeps the bytes alive for the job.
    return job::spawn<ExportOutcome>(start, std::move(wake), [input = std::move(input)] { return export_certificate(input); });
}

}  // namespace opc_ui::trust
