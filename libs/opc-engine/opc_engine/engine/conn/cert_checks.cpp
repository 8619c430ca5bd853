#include <opc_engine/engine/conn/cert_checks.hpp>

#include <opc_engine/pki/cert_store.hpp>

#include <ua/pki/certificate.hpp>
#include <ua/pki/trust.hpp>
#include <ua/sec/crypto.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>

namespace opc_engine::engine::conn {

namespace {

CheckResult pass(std::string text) { return {std::move(text), CheckLevel::Pass}; }
CheckResult warning(std::string text) { return {std::move(text), CheckLevel::Warning}; }
CheckResult blocking(std::string text) { return {std::move(text), CheckLevel::Blocking}; }

struct PolicyRange {
    const char* name;
    std::uint32_t smallest;
    std::uint32_t largest;
};

std::optional<PolicyRange> policy_range(std::uint8_t policy) {
    switch (policy) {
        case 1: return PolicyRange{"Basic256Sha256", 2048, 4096};
        case 2: return PolicyRange{"Basic128Rsa15", 1024, 2048};
        case 3: return PolicyRange{"Basic256", 1024, 2048};
        case 4: return PolicyRange{"Aes128_Sha256_RsaOaep", 2048, 4096};
        case 5: return PolicyRange{"Aes256_Sha256_RsaPss", 2048, 4096};
        default: return std::nullopt;
    }
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool host_matches(std::string_view host, std::string_view entry) {
    if (equal_ignoring_case(host, entry)) return true;
    if (entry.size() < 2 || entry.substr(0, 2) != "*.") return false;
    const auto dot = host.find('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return equal_ignoring_case(host.substr(dot + 1), entry.substr(2));
}

struct Address {
    int family = 0;
    std::array<unsigned char, 16> bytes{};
    bool operator==(const Address&) const = default;
};

std::optional<Address> address_of(const std::string& text) {
    Address a;
    if (::inet_pton(AF_INET, text.c_str(), a.bytes.data()) == 1) a.family = AF_INET;
    else if (::inet_pton(AF_INET6, text.c_str(), a.bytes.data()) == 1) a.family = AF_INET6;
    else return std::nullopt;
    return a;
}

std::string text_of(const Address& a) {
    char out[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(a.family, a.bytes.data(), out, sizeof out);
    return out;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string certificate_names(const pki::ParsedCert& c) {
    std::vector<std::string> names = c.summary.dns_names;
    names.insert(names.end(), c.summary.ip_addresses.begin(), c.summary.ip_addresses.end());
    return names.empty() ? "no host" : fmt::format("{}", fmt::join(names, ", "));
}

CheckResult check_validity(const pki::ParsedCert& c, std::int64_t now) {
    const std::int64_t not_before = c.summary.not_before.seconds;
    const std::int64_t not_after = c.summary.not_after.seconds;
    if (now + ua::pki::clock_difference_tolerated_s < not_before)
        return warning("Not valid yet: its validity period starts in the future (check both clocks).");
    if (not_after < now - ua::pki::clock_difference_tolerated_s)
        return warning("Expired: its validity period has ended (or this machine's clock is wrong).");
    if (not_after >= now && not_after - now < 2'592'000)
        return warning(fmt::format("Valid now, but expires in {} days.", (not_after - now) / 86'400));
    return pass("Valid now (within the validity period, 5 minutes of clock difference tolerated).");
}

CheckResult check_host(const pki::ParsedCert& c, std::string_view host_text) {
    while (!host_text.empty() && host_text.front() == '[') host_text.remove_prefix(1);
    while (!host_text.empty() && host_text.back() == ']') host_text.remove_suffix(1);
    const std::string host(host_text);
    if (const auto address = address_of(host)) {
        for (const auto& entry : c.summary.ip_addresses) {
            const auto listed = address_of(entry);
            if (listed && *listed == *address)
                return pass(fmt::format("The address {} is listed in the certificate.", text_of(*address)));
        }
        return warning(fmt::format("The address {} is not listed in the certificate (it names {}).", text_of(*address),
                                   certificate_names(c)));
    }
    for (const auto& entry : c.summary.dns_names)
        if (host_matches(host, entry)) return pass(fmt::format("The host name {} is listed in the certificate.", host));
    return warning(
        fmt::format("The host name {} is not listed in the certificate (it names {}).", host, certificate_names(c)));
}

CheckResult check_application_uri(const pki::ParsedCert& c, std::string_view server_uri) {
    if (c.uris.empty()) return warning("The certificate carries no ApplicationUri.");
    if (server_uri.empty()) return warning("The server did not state its ApplicationUri, so there is nothing to compare.");
    for (const auto& uri : c.uris)
        if (uri == server_uri) return pass(fmt::format("The certificate's ApplicationUri is the server's ({}).", uri));
    return warning(fmt::format("The certificate names {} but the server says it is {}.", fmt::join(c.uris, ", "),
                               server_uri));
}

CheckResult check_key(const pki::ParsedCert& c, std::uint8_t policy) {
    const auto range = policy_range(policy);
    if (!range) return pass("SecurityPolicy None: the certificate secures nothing on the channel.");
    const std::uint32_t bits = c.summary.rsa_bits;
    const std::string& algorithm = c.summary.signature_algorithm;
    if (bits == 0) return blocking("The public key is not an RSA key the policy can use.");
    if (bits < range->smallest || bits > range->largest)
        return blocking(fmt::format("The {}-bit key is outside {}-{} bits, which {} allows.", bits, range->smallest,
                                    range->largest, range->name));
    if ((algorithm == "md5WithRSAEncryption" || algorithm == "sha1WithRSAEncryption") && policy != 2 && policy != 3)
        return blocking(fmt::format("Signed with {}: {} requires SHA-256.", algorithm, range->name));
    if (c.signature_kind == pki::SignatureKind::Other && !starts_with(algorithm, "sha384") &&
        !starts_with(algorithm, "sha512"))
        return warning(fmt::format("The signature algorithm {} is not one this tool knows.", algorithm));
    return pass(fmt::format("{}-bit key, {}: allowed by {}.", bits, algorithm, range->name));
}

CheckResult check_issuer(const pki::ParsedCert& c, std::span<const pki::Bytes> issuers) {
    if (c.issuer_der == c.subject_der) {
        if (c.summary.self_signed)
            return pass("Self-signed, and the signature verifies with its own key. Trust applies to this certificate only.");
        if (c.signature_kind == pki::SignatureKind::Other)
            return warning(fmt::format("Claims to be self-signed, but its signature algorithm ({}) cannot be verified here.",
                                       c.summary.signature_algorithm));
        return blocking("Claims to be self-signed, but the signature does not verify with its own key.");
    }
    if (c.signature_kind != pki::SignatureKind::Other) {
        const auto scheme = c.signature_kind == pki::SignatureKind::RsaSha1 ? ua::sec::AsymmetricSignature::RsaPkcs1v15Sha1
                                                                            : ua::sec::AsymmetricSignature::RsaPkcs1v15Sha256;
        for (const auto& der : issuers) {
            auto ca = pki::summarize_certificate(der);
            if (!ca || ca->subject_der != c.issuer_der) continue;
            auto ca_cert = ua::pki::Certificate::from_der(der);
            if (!ca_cert) continue;
            auto key = ca_cert->public_key();
            if (key && ua::sec::rsa_verify(key, scheme, c.tbs_der, c.signature))
                return pass(fmt::format("Issued by {}, a CA in the certificate store's issuers folder; the signature verifies.",
                                        ca->summary.subject));
        }
    }
    return warning(fmt::format("Issued by {}, which is not in the issuers folder. Trust applies to this certificate only.",
                               c.summary.issuer));
}

CheckResult check_key_usage(const pki::ParsedCert& c) {
    std::vector<std::string> problems;
    if (!c.key_usage_present) {
        problems.emplace_back("no KeyUsage");
    } else {
        static constexpr std::array<const char*, 4> names{"digitalSignature", "nonRepudiation", "keyEncipherment",
                                                          "dataEncipherment"};
        std::vector<std::string> missing;
        for (unsigned bit = 0; bit < names.size(); ++bit)
            if (!(c.key_usage & (1u << bit))) missing.emplace_back(names[bit]);
        if (!missing.empty()) problems.push_back(fmt::format("KeyUsage lacks {}", fmt::join(missing, ", ")));
    }
    if (!c.extended_key_usage) {
        problems.emplace_back("no ExtendedKeyUsage");
    } else if (std::find(c.extended_key_usage->begin(), c.extended_key_usage->end(), ua::pki::server_auth_oid) ==
               c.extended_key_usage->end()) {
        problems.emplace_back("ExtendedKeyUsage lacks serverAuth");
    }
    if (problems.empty()) return pass("KeyUsage and ExtendedKeyUsage (serverAuth) are those of an application certificate.");
    return warning(fmt::format("{}.", fmt::join(problems, "; ")));
}

CertificateReview assess_certificate(const AssessInputs& in) {
    const auto& c = in.certificate;
    return CertificateReview{c.summary,
                             check_validity(c, in.now),
                             check_host(c, in.host),
                             check_application_uri(c, in.server_application_uri),
                             check_key(c, in.policy),
                             check_issuer(c, in.issuers),
                             check_key_usage(c),
                             std::nullopt};
}

CertificateReview assess_certificate(const pki::ParsedCert& certificate, std::string host,
                                     std::string server_application_uri, std::uint8_t policy,
                                     const std::filesystem::path& pki_root) {
    std::vector<pki::Bytes> issuers;
    for (auto& file : pki::certificate_files(pki_root / "issuers" / "certs")) issuers.push_back(std::move(file.der));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return assess_certificate(AssessInputs{certificate, std::move(host), std::move(server_application_uri), policy,
                                           issuers, now});
}

}  // namespace opc_engine::engine::conn
