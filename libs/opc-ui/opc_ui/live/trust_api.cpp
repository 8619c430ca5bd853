/*
 * Flattens the engine's certificate summary into display strings. cert_summary copies the names
 * and thumbprints as they are and sends both validity instants through date_text, which counts
 * whole days since 1970 and has civil_from_days turn them into a calendar date.
 */
#include <opc_ui/live/trust_api.hpp>

#include <fmt/format.h>

namespace opc_ui::live::trust_api {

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
    // Division truncates towards zero, so a negative count is moved down first to land in the
    // earlier era.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::uint64_t shifted_month = (5 * day_of_year + 2) / 153;
    const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    // Years start in March here, so January and February belong to the next calendar year.
    const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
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

}  // namespace opc_ui::live::trust_api
