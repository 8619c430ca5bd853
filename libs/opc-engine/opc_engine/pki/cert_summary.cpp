/*
 * Decodes a DER certificate into one plain record, so that views and checks need not parse it
 * again. The steps that can fail come first, then the fields are copied out, and the self-signed
 * test runs last on the filled record. The algorithm table feeds both the name to show and the
 * kind that decides whether a signature can be verified here.
 */
#include <opc_engine/pki/cert_summary.hpp>

#include <ua/pki/certificate.hpp>
#include <ua/sec/crypto.hpp>

#include <hvx_core/hex_text.hpp>

#include <fmt/format.h>

#include <array>
#include <tuple>
#include <utility>

namespace opc_engine::pki {
namespace {

// "AB:CD:..." : two upper-case hex digits per byte, ":" between bytes.
std::string thumbprint(const Bytes& digest) { return hvx_core::hex::spaced(digest, ":"); }

// Self-signed means: named by itself, and its RSA PKCS#1 v1.5 signature verifies with its own key.
bool verifies_itself(const ua::pki::Certificate& cert, const ParsedCert& parsed) {
    // Compares the encoded names byte for byte, which also spares a certificate issued under
    // another name the costlier signature check.
    if (parsed.issuer_der != parsed.subject_der) return false;
    ua::sec::AsymmetricSignature scheme;
    switch (parsed.signature_kind) {
        case SignatureKind::RsaSha1: scheme = ua::sec::AsymmetricSignature::RsaPkcs1v15Sha1; break;
        case SignatureKind::RsaSha256: scheme = ua::sec::AsymmetricSignature::RsaPkcs1v15Sha256; break;
        // Without a scheme to verify with, the answer is no: a certificate signed with
        // sha384WithRSAEncryption is not reported as self-signed even when its two names match.
        default: return false;
    }
    const auto key = cert.public_key();
    // A key that cannot be obtained counts as not verified.
    return key && ua::sec::rsa_verify(key, scheme, parsed.tbs_der, parsed.signature);
}

}  // namespace

SignatureAlgorithm signature_algorithm_name(std::string_view oid) {
    static constexpr std::array<std::tuple<std::string_view, std::string_view, SignatureKind>, 7> table{{
        {"1.2.840.113549.1.1.4", "md5WithRSAEncryption", SignatureKind::Other},
        {"1.2.840.113549.1.1.5", "sha1WithRSAEncryption", SignatureKind::RsaSha1},
        {"1.2.840.113549.1.1.10", "RSASSA-PSS", SignatureKind::Other},
        {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption", SignatureKind::RsaSha256},
        {"1.2.840.113549.1.1.12", "sha384WithRSAEncryption", SignatureKind::Other},
        {"1.2.840.113549.1.1.13", "sha512WithRSAEncryption", SignatureKind::Other},
        {"1.2.840.10045.4.3.2", "ecdsa-with-SHA256", SignatureKind::Other},
    }};
    // Matches the whole OID text. A known name does not imply a verifiable kind:
    // "1.2.840.113549.1.1.12" gets its name from the table but the kind Other.
    for (const auto& [known, name, kind] : table)
        if (known == oid) return {std::string(name), kind};
    return {std::string(oid), SignatureKind::Other};
}

hvx_core::Result<ParsedCert> summarize_certificate(std::span<const std::uint8_t> der) {
    auto cert = ua::pki::Certificate::from_der(der);
    if (!cert) return hvx_core::fail("not a valid X.509 certificate: " + cert.error().text);
    auto tbs = cert->tbs_der();
    if (!tbs) return hvx_core::fail("cannot re-encode the certificate: " + tbs.error().text);

    ParsedCert parsed;
    CertSummary& s = parsed.summary;
    s.der.assign(der.begin(), der.end());
    s.subject = cert->subject_text();
    s.issuer = cert->issuer_text();
    s.dns_names = cert->dns_names();
    s.ip_addresses = cert->ip_addresses();
    auto algorithm = signature_algorithm_name(cert->signature_algorithm_oid());
    s.signature_algorithm = std::move(algorithm.name);
    parsed.signature_kind = algorithm.kind;
    // SHA-1 has 20 bytes, so 40 digits and 19 colons make 59 characters; SHA-256 has 32, so 64 +
    // 31 = 95.
    s.sha1 = thumbprint(ua::sec::sha1(der));
    s.sha256 = thumbprint(ua::sec::sha256(der));
    parsed.uris = cert->uris();
    if (!parsed.uris.empty()) s.application_uri = parsed.uris.front();
    s.not_before = WallTime{cert->not_before(), 0};
    s.not_after = WallTime{cert->not_after(), 0};
    s.rsa_bits = cert->key_bits();

    parsed.tbs_der = std::move(*tbs);
    parsed.signature = cert->signature();
    parsed.issuer_der = cert->issuer_der();
    parsed.subject_der = cert->subject_der();
    parsed.common_name = cert->common_name_text();
    parsed.extended_key_usage = cert->extended_key_usage();
    // Presence is kept apart because an absent extension and one with no bits set would both read
    // as 0.
    if (auto usage = cert->key_usage()) {
        parsed.key_usage_present = true;
        parsed.key_usage = *usage;
    }
    // Must follow the assignments above: it reads the kind, both names, the signed bytes and the
    // signature from `parsed`.
    s.self_signed = verifies_itself(*cert, parsed);
    return parsed;
}

}  // namespace opc_engine::pki
