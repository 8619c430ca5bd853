// The server certificates kept under the PKI root (trusted/certs, rejected/certs, issuers/certs).
// A stored certificate is recognised by its content, never by its file name, so one the user
// copied in by hand counts like one the engine wrote.
#pragma once

#include <opc_engine/pki/cert_summary.hpp>

#include <hvx_core/result.hpp>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace opc_engine::pki {

// The SHA-1 of the DER bytes as 40 upper-case hexadecimal digits.
std::string thumbprint_sha1(std::span<const std::uint8_t> der);

struct CertificateFile {
    std::filesystem::path path;
    Bytes der;
};

// The regular ".der", ".pem", ".crt" and ".cer" files of a folder (any letter case), PEM or DER
// by content, in listing order; unreadable files and unparsable PEM are skipped, and a folder
// that cannot be listed gives none.
std::vector<CertificateFile> certificate_files(const std::filesystem::path& folder);

// "{common name, cleaned, at most 64 characters} [{thumbprint}].der", or "{thumbprint}.der"
// when nothing of the name is left.
std::string certificate_file_name(const ParsedCert& certificate);

// The files of `folder` whose bytes are the certificate's.
std::vector<std::filesystem::path> find_certificate_files(const std::filesystem::path& folder,
                                                          std::span<const std::uint8_t> der);

// Deletes the copies of the certificate in rejected/certs; errors are ignored.
void remove_from_rejected(const std::filesystem::path& root, std::span<const std::uint8_t> der);

// Writes the certificate into trusted/certs under its file name and drops its rejected copies.
hvx_core::Status save_trusted(const std::filesystem::path& root, const ParsedCert& certificate);

}  // namespace opc_engine::pki
