// The program's own application instance certificate under the PKI root: found and checked at
// start-up, archived and made anew when it is unusable, and renewed on request.
#pragma once

#include <opc_engine/pki/cert_summary.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace opc_engine::pki {

struct OwnCertificate {
    Bytes der;                    // exactly as stored in own/cert.der
    std::string application_uri;  // its first URI alternative name
};

// The certificate of own/cert.der with the key of own/private/key.pem; nothing when the
// certificate cannot be read or names no URI, or when the key is missing, unreadable or not the
// certificate's (a mismatched pair would make every secured connection fail obscurely). An
// expired certificate loads like any other.
std::optional<OwnCertificate> load_own_certificate(const std::filesystem::path& root);

// Renames cert.der and key.pem, where they exist, to their names + "." + the UTC stamp
// (20261219T153704Z); failures are logged and skipped.
void archive_own_certificate(const std::filesystem::path& root);
std::string archive_stamp(std::chrono::system_clock::time_point when);

// A new RSA 2048 key and a self-signed certificate for 730 days with a random 128-bit serial,
// written as a crash-safe pair (the key first). The error is the text for the user.
hvx_core::Result<OwnCertificate> create_own_certificate(const std::filesystem::path& root,
                                                        std::string_view application_uri,
                                                        std::string_view host_name);

// The start-up sequence: the folders, then the usable certificate, or a new one (archiving an
// unusable pair first with a warning).
hvx_core::Result<OwnCertificate> ensure_own_certificate(const std::filesystem::path& root,
                                                        std::string_view application_uri,
                                                        std::string_view host_name);

}  // namespace opc_engine::pki
