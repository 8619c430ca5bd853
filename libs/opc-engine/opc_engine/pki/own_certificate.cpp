/*
 * Finds, checks, archives and creates the program's own certificate and key. Start-up goes through
 * ensure_own_certificate: make the folders, finish an interrupted write, try to load the pair, and
 * otherwise archive what is there and create a new one. The files on disk are the shared state, so
 * the order matters: loading before an interrupted write is settled could reject a pair that is
 * about to become whole. Errors for the user come back as results, while problems that need not
 * stop the start are logged.
 */
#include <opc_engine/pki/own_certificate.hpp>

#include <opc_engine/pki/pki_dirs.hpp>

#include <ua/pki/own_identity.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utc_stamp.hpp>

#include <fmt/format.h>

#include <ctime>
#include <system_error>

namespace opc_engine::pki {

namespace fs = std::filesystem;

namespace {

constexpr const char* log_target = "opc_engine::pki";

// The stack's error text without the status name before it.
std::string description_of(const ua::Error& error) {
    // Cuts at the first ": ", so later ones stay: "BadDecodingError: key: bad tag" becomes "key:
    // bad tag".
    const auto colon = error.text.find(": ");
    return colon == std::string::npos ? error.text : error.text.substr(colon + 2);
}

ua::pki::SelfSignedRequest own_request(std::string_view application_uri, std::string_view host_name) {
    ua::pki::SelfSignedRequest request;
    request.key_bits = 2048;
    request.validity_days = 730;
    // No serial: the stack draws a random positive 128-bit one, so that issuer and serial stay
    // unique across renewals and installations (servers index trust lists by them).
    request.common_name = "Halvex";
    request.organization = "Halvex";
    // load_own_certificate refuses a certificate without a URI, so the ApplicationUri must be
    // among these names or the next start would replace the certificate.
    request.alt_names = ua::pki::application_alt_names(application_uri, host_name);
    return request;
}

bool present(const fs::path& path) {
    std::error_code ec;
    // Looks at the entry itself, not at what a link points to, so a dangling link counts as
    // present and gets archived.
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

std::optional<OwnCertificate> load_own_certificate(const fs::path& root) {
    const fs::path cert_path = own_cert_path(root);
    const fs::path key_path = own_key_path(root);
    auto bytes = hvx_core::read_file(cert_path);
    if (!bytes) return std::nullopt;
    std::error_code ec;
    // The link is not followed, so a key path that is a symbolic link is refused too.
    if (!fs::is_regular_file(fs::symlink_status(key_path, ec))) return std::nullopt;
    const Bytes der(bytes->begin(), bytes->end());
    auto parsed = summarize_certificate(der);
    if (!parsed || parsed->uris.empty()) return std::nullopt;
    // The checks above return quietly; a pair that cannot be read as one identity is the case
    // logged here.
    if (auto pair = ua::pki::read_identity(cert_path, key_path); !pair) {
        HVX_WARN(log_target, "the own private key does not belong to the own certificate",
                 {"error", description_of(pair.error())});
        return std::nullopt;
    }
    return OwnCertificate{der, parsed->uris.front()};
}

std::string archive_stamp(std::chrono::system_clock::time_point when) { return hvx_core::utc_file_stamp(when); }

void archive_own_certificate(const fs::path& root) {
    // Taken once for both files, so that the archived certificate and key carry the same stamp and
    // can be matched up again.
    const std::string stamp = archive_stamp(std::chrono::system_clock::now());
    for (const fs::path& path : {own_cert_path(root), own_key_path(root)}) {
        if (!present(path)) continue;
        fs::path archived = path;
        archived += "." + stamp;
        std::error_code ec;
        fs::rename(path, archived, ec);
        if (ec)
            HVX_WARN(log_target, "cannot archive the old own certificate", {"path", path.string()}, {"error", ec.message()});
    }
}

hvx_core::Result<OwnCertificate> create_own_certificate(const fs::path& root, std::string_view application_uri,
                                                        std::string_view host_name) {
    auto made = ua::pki::create_self_signed(own_request(application_uri, host_name));
    if (!made) return hvx_core::fail(description_of(made.error()));
    // The stack writes the pair through staged files, key first, and owner-only: a crash leaves
    // the old pair or the new one, never a key beside a certificate it does not belong to.
    const ua::pki::IdentityFiles files{own_cert_path(root), own_key_path(root)};
    if (auto wrote = ua::pki::write_identity(*made, files); !wrote) return hvx_core::fail(description_of(wrote.error()));
    return OwnCertificate{made->certificate.der(), std::string(application_uri)};
}

hvx_core::Result<OwnCertificate> ensure_own_certificate(const fs::path& root, std::string_view application_uri,
                                                        std::string_view host_name) {
    if (auto made = PkiDirs::create(root); !made)
        return hvx_core::fail(fmt::format("cannot create the PKI folders under {}: {}", root.string(), made.error()));
    const ua::pki::IdentityFiles files{own_cert_path(root), own_key_path(root)};
    // Not fatal: whatever state the files are left in, the load below judges them.
    if (auto finished = ua::pki::finish_staged(files); !finished)
        HVX_WARN(log_target, "cannot finish the own certificate written before", {"error", description_of(finished.error())});
    if (auto loaded = load_own_certificate(root)) return std::move(*loaded);
    // With neither file there, as on a first start, nothing is archived and no warning is given;
    // one leftover file is enough for both.
    if (present(files.certificate) || present(files.key)) {
        HVX_WARN(log_target, "the own certificate or key is unreadable or has no ApplicationUri; replacing it");
        archive_own_certificate(root);
    }
    return create_own_certificate(root, application_uri, host_name);
}

}  // namespace opc_engine::pki
