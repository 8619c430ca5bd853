// The engine's PKI folder tree: the own certificate and key, the trusted and rejected server
// certificates, the issuers and the revocation lists. Every folder is owner-only and must belong
// to this user: a folder another local user could write into would let them plant a "trusted"
// certificate or read the private key.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace opc_engine::pki {

struct PkiDirs {
    // Creates own/private, trusted/certs, trusted/crl, rejected/certs, issuers/certs and
    // issuers/crl under `root` (each 0700, missing parents included). An existing folder is kept
    // when it is a real folder of this user; it is then made owner-only. Stops at the first failure
    // and gives its text.
    static hvx_core::Status create(const std::filesystem::path& root);
};

std::filesystem::path own_cert_path(const std::filesystem::path& root);  // root/own/cert.der
std::filesystem::path own_key_path(const std::filesystem::path& root);   // root/own/private/key.pem

// A new PKI root in the system's temporary folder for a run without a configuration folder:
// "opc-tessel-pki-" and a random suffix, created by mkdtemp (owner-only, never an existing one).
hvx_core::Result<std::filesystem::path> create_temporary_root();

// Crash-safe write of a certificate file (hvx-core's temporary-file-and-rename writer).
hvx_core::Status write_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// "cannot write {path}: {error}".
std::string write_error_text(const std::filesystem::path& path, std::string_view error);

}  // namespace opc_engine::pki
