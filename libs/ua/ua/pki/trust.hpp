// Trust decisions on peer certificates. A client trusts a server certificate only when its exact
// bytes lie in the "trusted" folder of its PKI folder; a refused one is written into "rejected"
// so that the user can review and accept it. A server trusts client certificates automatically
// or only those of its trusted store.
#pragma once

#include <ua/pki/certificate.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ua::pki {

// "{common name} [{SHA-1 thumbprint}].der"; characters of the name other than letters, digits,
// " ", ".", "_" and "-" become "_".
std::string certificate_file_name(const Certificate& certificate);

// The readable ".der" and ".pem" certificates of a folder; others are skipped.
std::vector<Certificate> certificates_in(const std::filesystem::path& folder);

// Whether `folder` (or its "certs" subfolder) holds exactly this certificate.
bool folder_holds(const std::filesystem::path& folder, const Certificate& certificate);

std::int64_t unix_now();

// How far two clocks may disagree before a certificate counts as not valid yet or expired: a
// device that has just made its certificate is often a few minutes ahead of the engineer's laptop.
inline constexpr std::int64_t clock_difference_tolerated_s = 300;

// The validity period, widened by the tolerated clock difference at both ends, and, for a
// certificate that names itself as its issuer, the signature.
Outcome<void> check_signature_and_time(const Certificate& certificate, std::int64_t now,
                                       std::uint32_t signature_status);

// The client's check of a server certificate against `pki_dir`: trusted (else written into
// `pki_dir`/"rejected" and Bad_CertificateUntrusted), its signature (Bad_CertificateInvalid: its
// own key for a self-signed one; for another, the key of its issuer when "issuers" or "trusted"
// holds a certificate of that name; without one the trust covers this certificate alone), its
// validity (Bad_CertificateTimeInvalid), no revocation list of "trusted/crl" or "issuers/crl"
// signed by its issuer naming it (Bad_CertificateRevoked) and, when `application_uri` is not
// empty, that the certificate names it (Bad_CertificateUriInvalid).
Outcome<void> check_server_certificate(const std::filesystem::path& pki_dir, const Certificate& certificate,
                                       std::string_view application_uri, std::int64_t now);

struct ClientTrust {
    bool trust_clients = true;               // unknown client certificates are accepted
    std::filesystem::path trusted_dir;       // else only these ("certs" subfolder included)
};

// The server's check of a client certificate: Bad_SecurityChecksFailed when it is not trusted or
// its self-signature is broken, Bad_CertificateTimeInvalid outside its validity.
Outcome<void> check_client_certificate(const ClientTrust& trust, const Certificate& certificate, std::int64_t now);

}  // namespace ua::pki
