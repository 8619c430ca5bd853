// The six checks of a server certificate that the user sees before deciding to trust it: each a
// sentence and a level. A blocking check makes the engine refuse the "trust" answer.
#pragma once

#include <opc_engine/pki/cert_summary.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_engine::engine::conn {

enum class CheckLevel : std::uint8_t { Pass = 0, Warning = 1, Blocking = 2 };

struct CheckResult {
    std::string detail;
    CheckLevel level = CheckLevel::Pass;
    friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

struct CertificateReview {
    pki::CertSummary summary;
    CheckResult validity;
    CheckResult host;
    CheckResult application_uri;
    CheckResult key;
    CheckResult issuer;
    CheckResult key_usage;
    // Why the user's last decision on it could not be carried out (the certificate could not be
    // saved to the trusted folder, or a check forbids the trust); the review still waits.
    std::optional<std::string> refused;
};

struct AssessInputs {
    const pki::ParsedCert& certificate;
    std::string host;                // of the server address
    std::string server_application_uri;  // as the endpoint's server description states it; may be empty
    std::uint8_t policy = 0;         // numbered as in ConnectionProfile: 0 None ... 5 Aes256Sha256RsaPss
    std::span<const pki::Bytes> issuers;  // DER of the certificates in issuers/certs, in listing order
    std::int64_t now = 0;            // Unix seconds
};

CertificateReview assess_certificate(const AssessInputs& in);

// Reads issuers/certs under the PKI root and the clock, then assesses.
CertificateReview assess_certificate(const pki::ParsedCert& certificate, std::string host,
                                     std::string server_application_uri, std::uint8_t policy,
                                     const std::filesystem::path& pki_root);

// The DNS names, then the IP addresses, joined by ", "; "no host" without either.
std::string certificate_names(const pki::ParsedCert& certificate);

CheckResult check_validity(const pki::ParsedCert& c, std::int64_t now);
CheckResult check_host(const pki::ParsedCert& c, std::string_view host);
CheckResult check_application_uri(const pki::ParsedCert& c, std::string_view server_uri);
CheckResult check_key(const pki::ParsedCert& c, std::uint8_t policy);
CheckResult check_issuer(const pki::ParsedCert& c, std::span<const pki::Bytes> issuers);
CheckResult check_key_usage(const pki::ParsedCert& c);

}  // namespace opc_engine::engine::conn
