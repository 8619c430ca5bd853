#include <opc_ui/trust/review.hpp>

#include <opc_ui/live/live_link.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::trust {

namespace {

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date, over 400-year eras of 146097 days counted
// from 0000-03-01 (H. Hinnant, "chrono-Compatible Low-Level Date Algorithms", civil_from_days).
CivilDate civil_from_days(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::uint64_t shifted_month = (5 * day_of_year + 2) / 153;
    const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

namespace conn = opc_engine::engine::conn;

CertCheck row(std::string label, const conn::CheckResult& check) {
    return CertCheck{.detail = check.detail, .label = std::move(label), .status = static_cast<CheckStatus>(check.level)};
}

// The engine marks a certificate self-signed only when its signature verifies with its own key; one
// that names itself as its issuer but does not verify is still self-signed to the user, and its
// failing check must show as failing.
bool names_itself(const opc_engine::pki::CertSummary& certificate) {
    return certificate.self_signed || certificate.subject == certificate.issuer;
}

}  // namespace

std::string date_text(const opc_engine::WallTime& instant) {
    const std::int64_t days = instant.seconds < 0 ? 0 : instant.seconds / 86400;
    const CivilDate date = civil_from_days(days);
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

CertSummary cert_summary(const opc_engine::pki::CertSummary& certificate) {
    return CertSummary{
        .subject = certificate.subject,
        .issuer = certificate.issuer,
        .san_uri = certificate.application_uri.value_or(std::string()),
        .dns_names = certificate.dns_names,
        .ip_addresses = certificate.ip_addresses,
        .valid_from = date_text(certificate.not_before),
        .valid_to = date_text(certificate.not_after),
        .key = certificate.rsa_bits != 0 ? fmt::format("RSA {}", certificate.rsa_bits) : std::string("not RSA"),
        .signature_algorithm = certificate.signature_algorithm,
        .sha1 = certificate.sha1,
        .sha256 = certificate.sha256,
        .self_signed = certificate.self_signed,
    };
}

std::optional<CertificateReview> certificate_checks(const opc_engine::engine::shared::ConnRecord& record) {
    if (record.state != opc_engine::engine::shared::ConnState::AwaitingTrust || !record.certificate_review)
        return std::nullopt;
    const conn::CertificateReview& review = *record.certificate_review;
    CertCheck issuer = row(names_itself(review.summary) ? "Self-signed" : "Issued by a CA", review.issuer);
    // An issuer outside the issuers folder is a warning of the engine's; it is no reason to hold
    // back a certificate that a CA issued, since trust then applies to this certificate only.
    if (!names_itself(review.summary)) issuer.status = CheckStatus::Passed;
    return CertificateReview{
        .summary = cert_summary(review.summary),
        .checks = {std::move(issuer), row("Valid now", review.validity), row("Host matches", review.host),
                   row("ApplicationUri matches", review.application_uri), row("Key fits the policy", review.key),
                   row("Key usage", review.key_usage)},
    };
}

TrustPrompt review_state(const live::LiveLink& live, opc_engine::ConnId conn, std::string name, std::string address,
                         CertificateReview review) {
    TrustPrompt prompt;
    prompt.name = std::move(name);
    prompt.address = std::move(address);
    prompt.certificate = std::move(review.summary);
    prompt.checks = std::move(review.checks);
    prompt.connection = conn;
    const auto entry = std::find_if(live.live_entries.begin(), live.live_entries.end(),
                                    [&](const live::LiveEntry& e) { return e.conn == conn; });
    if (entry != live.live_entries.end()) prompt.profile = entry->id;
    const auto test = live.test_connections.find(conn);
    prompt.test_session = test != live.test_connections.end();
    const std::optional<std::string>& trusting = prompt.test_session ? test->second.profile_id : prompt.profile;
    if (!trusting) return prompt;
    const auto& profiles = live.store.profiles;
    const auto saved = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == *trusting; });
    if (saved != profiles.end() && saved->last_trusted_thumbprint)
        prompt.trusted_before = TrustedBefore{*saved->last_trusted_thumbprint, saved->last_trusted_on.value_or("")};
    return prompt;
}

}  // namespace opc_ui::trust
