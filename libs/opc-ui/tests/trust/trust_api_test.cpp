// The certificate summary the rows and the trust dialogs show.
#include <opc_ui/trust/review.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::trust::CertSummary;
using opc_ui::trust::cert_summary;
using opc_ui::trust::date_text;

TEST(CertDate, WritesTheUtcDay) {
    // A time before the epoch is shown as the first day, not as a negative date. 86'399 is the
    // last second of that day and 86'400 the first of the next.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-631'152'000, "1970-01-01"},  // 1950-01-01: before the epoch
        {86'399, "1970-01-01"},
        {86'400, "1970-01-02"},
        {951'782'400, "2000-02-29"},
        {4'107'542'400, "2100-03-01"},  // the day after 2100-02-28: 2100 is no leap year
        {1'940'889'600, "2031-07-04"},
        {253'402'300'799, "9999-12-31"},
    };
    for (const auto& [seconds, want] : cases)
        EXPECT_EQ(date_text(opc_engine::WallTime{seconds, 999'999'999}), want) << seconds;
}

TEST(CertSummary, CopiesAndShapesTheCertificate) {
    // No application URI is set at first, so the summary must show an empty one.
    opc_engine::pki::CertSummary cert;
    cert.subject = "CN=plc7";
    cert.issuer = "CN=Plant CA";
    cert.dns_names = {"plc7", "plc7.local"};
    cert.signature_algorithm = "sha256WithRSAEncryption";
    cert.sha1 = "AB:CD";
    cert.sha256 = "01:02";
    cert.not_before = {0, 0};
    // One day after not_before, so swapped dates would show.
    cert.not_after = {86'400, 0};
    cert.rsa_bits = 4096;
    cert.self_signed = true;

    CertSummary got = cert_summary(cert);
    EXPECT_EQ(got, (CertSummary{"CN=plc7", "CN=Plant CA", "", {"plc7", "plc7.local"}, {}, "1970-01-01", "1970-01-02",
                                "RSA 4096", "sha256WithRSAEncryption", "AB:CD", "01:02", true}));

    cert.application_uri = "urn:plc7:server";
    // A size of zero yields "not RSA" instead of "RSA 0".
    cert.rsa_bits = 0;  // an elliptic-curve key
    got = cert_summary(cert);
    EXPECT_EQ(got.san_uri, "urn:plc7:server");
    EXPECT_EQ(got.key, "not RSA");
}

}  // namespace
