// One X.509 certificate summed up once: what the views show of it, and the data the
// server-certificate checks need. Computed when a certificate is first seen, never per frame.
#pragma once

#include <opc_engine/wall_time.hpp>

#include <hvx_core/result.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_engine::pki {

using Bytes = std::vector<std::uint8_t>;

struct CertSummary {
    Bytes der;
    std::string subject;  // RFC 4514 text
    std::string issuer;
    std::vector<std::string> dns_names;
    std::vector<std::string> ip_addresses;  // dotted IPv4, RFC 5952 IPv6
    std::string signature_algorithm;
    std::string sha1;    // "AB:CD:..." (59 characters)
    std::string sha256;  // 95 characters
    std::optional<std::string> application_uri;  // the first URI alternative name
    WallTime not_before;
    WallTime not_after;
    std::uint32_t rsa_bits = 0;  // 0 for a key that is not RSA
    bool self_signed = false;
};

// 0 RSA PKCS#1 v1.5 with SHA-1, 1 the same with SHA-256, 2 anything else.
enum class SignatureKind : std::uint8_t { RsaSha1 = 0, RsaSha256 = 1, Other = 2 };

struct ParsedCert {
    CertSummary summary;
    std::vector<std::string> uris;
    Bytes tbs_der;
    Bytes signature;
    Bytes issuer_der;
    Bytes subject_der;
    std::optional<std::string> common_name;
    std::optional<std::vector<std::string>> extended_key_usage;  // dotted OIDs
    bool key_usage_present = false;
    std::uint16_t key_usage = 0;  // bit 0 digitalSignature ... bit 8 decipherOnly
    SignatureKind signature_kind = SignatureKind::Other;
};

struct SignatureAlgorithm {
    std::string name;
    SignatureKind kind = SignatureKind::Other;
};

// The name of a signature algorithm by its dotted OID; an unknown OID names itself.
SignatureAlgorithm signature_algorithm_name(std::string_view oid);

// Fails with "not a valid X.509 certificate: {}" or "cannot re-encode the certificate: {}".
hvx_core::Result<ParsedCert> summarize_certificate(std::span<const std::uint8_t> der);

}  // namespace opc_engine::pki
