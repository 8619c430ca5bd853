// Certificate revocation lists kept in PKI folders: a certificate is revoked when a list that its
// issuer signed names its serial number. Lists that cannot be read or whose signature does not
// verify with the issuer's key are skipped.
#pragma once

#include <ua/pki/certificate.hpp>

#include <filesystem>
#include <span>

namespace ua::pki {

// Looks through the ".der", ".crl" and ".pem" lists of `folders` (DER or PEM, by content).
bool revoked(const Certificate& certificate, const Certificate& issuer, std::span<const std::filesystem::path> folders);

}  // namespace ua::pki
