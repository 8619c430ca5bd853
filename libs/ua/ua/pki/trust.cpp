#include <ua/pki/trust.hpp>

#include <ua/pki/revocation.hpp>

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <system_error>

namespace ua::pki {

namespace fs = std::filesystem;

std::string certificate_file_name(const Certificate& certificate) {
    std::string name = certificate.common_name();
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) c = '_';
    }
    if (name.empty()) name = "certificate";
    return fmt::format("{} [{}].der", name, certificate.thumbprint_hex());
}

std::vector<Certificate> certificates_in(const fs::path& folder) {
    std::vector<Certificate> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (auto cert = Certificate::read_file(it->path())) out.push_back(std::move(*cert));
    }
    return out;
}

bool folder_holds(const fs::path& folder, const Certificate& certificate) {
    for (const auto& where : {folder, folder / "certs"})
        for (const auto& cert : certificates_in(where))
            if (cert == certificate) return true;
    return false;
}

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Outcome<void> check_signature_and_time(const Certificate& certificate, std::int64_t now, std::uint32_t signature_status) {
    if (certificate.claims_self_signed() && !certificate.self_signed())
        return failure(signature_status, "the certificate's self-signature does not verify");
    if (now + clock_difference_tolerated_s < certificate.not_before())
        return failure(status::Bad_CertificateTimeInvalid, "the certificate is not valid yet");
    if (now - clock_difference_tolerated_s > certificate.not_after())
        return failure(status::Bad_CertificateTimeInvalid, "the certificate has expired");
    return {};
}

namespace {

// Who signed a certificate: itself, or a certificate of the "issuers" or "trusted" folder that
// bears its issuer name and whose key verifies it. Fails when certificates of that name are
// there but none verifies it; gives none when there is no such certificate.
Outcome<std::optional<Certificate>> signer_of(const fs::path& pki_dir, const Certificate& certificate) {
    if (certificate.claims_self_signed()) return std::optional<Certificate>(certificate);
    bool named = false;
    for (const auto& folder : {pki_dir / "issuers", pki_dir / "trusted"})
        for (const auto& where : {folder, folder / "certs"})
            for (auto& candidate : certificates_in(where)) {
                if (!certificate.issuer_named(candidate)) continue;
                named = true;
                if (certificate.signed_by(candidate)) return std::optional<Certificate>(std::move(candidate));
            }
    if (named) return failure(status::Bad_CertificateInvalid, "the certificate's signature does not verify with its issuer's key");
    return std::optional<Certificate>();
}

}  // namespace

Outcome<void> check_server_certificate(const fs::path& pki_dir, const Certificate& certificate,
                                       std::string_view application_uri, std::int64_t now) {
    if (pki_dir.empty()) return failure(status::Bad_CertificateUntrusted, "no PKI folder to check the server certificate with");
    if (!folder_holds(pki_dir / "trusted", certificate)) {
        const fs::path rejected = pki_dir / "rejected" / certificate_file_name(certificate);
        const auto& der = certificate.der();
        const auto wrote = hvx_core::write_file_atomic(rejected, std::as_bytes(std::span(der)));
        std::string text = fmt::format("the server certificate {} is not trusted", certificate.thumbprint_hex());
        if (!wrote) text += fmt::format(" (it cannot be written into {}: {})", rejected.parent_path().string(), wrote.error());
        return failure(status::Bad_CertificateUntrusted, std::move(text));
    }
    if (auto ok = check_signature_and_time(certificate, now, status::Bad_CertificateInvalid); !ok) return ok;
    auto signer = signer_of(pki_dir, certificate);
    if (!signer) return std::unexpected(signer.error());
    const std::array<fs::path, 2> crl_folders{pki_dir / "trusted" / "crl", pki_dir / "issuers" / "crl"};
    if (*signer && revoked(certificate, **signer, crl_folders))
        return failure(status::Bad_CertificateRevoked,
                       fmt::format("the server certificate {} is revoked", certificate.thumbprint_hex()));
    if (!application_uri.empty()) {
        bool named = false;
        for (const auto& uri : certificate.uris()) named = named || uri == application_uri;
        if (!named)
            return failure(status::Bad_CertificateUriInvalid,
                           fmt::format("the server certificate does not name the application URI {}", application_uri));
    }
    return {};
}

Outcome<void> check_client_certificate(const ClientTrust& trust, const Certificate& certificate, std::int64_t now) {
    if (!trust.trust_clients && (trust.trusted_dir.empty() || !folder_holds(trust.trusted_dir, certificate)))
        // Said plainly, unlike the other security checks: an engineer whose client is refused needs to know that
        // its certificate is what the server does not trust.
        return failure(status::Bad_CertificateUntrusted, "the client certificate is not trusted");
    return check_signature_and_time(certificate, now, status::Bad_SecurityChecksFailed);
}

}  // namespace ua::pki
