// The six server-certificate checks against certificates made by the stack and by the openssl
// command line; the clock is given to each check, so the boundaries are exact.
#include <opc_engine/engine/conn/cert_checks.hpp>

#include "cert_fixtures.hpp"

#include <ua/pki/certificate.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace opc_engine::engine::conn {
void PrintTo(const CheckResult& r, std::ostream* out) { *out << int(r.level) << " \"" << r.detail << "\""; }
}  // namespace opc_engine::engine::conn

namespace {

using namespace opc_engine::engine::conn;
using opc_engine::pki::ParsedCert;
using opc_engine_test::OpensslFixtures;
using Level = CheckLevel;

ParsedCert parsed(const std::vector<std::uint8_t>& der) {
    auto p = opc_engine::pki::summarize_certificate(der);
    EXPECT_TRUE(p) << p.error();
    return p ? std::move(*p) : ParsedCert{};
}

ParsedCert made(ua::pki::SelfSignedRequest request) {
    auto cert = ua::pki::create_self_signed(request);
    EXPECT_TRUE(cert) << cert.error().text;
    return parsed(cert->certificate.der());
}

ua::pki::SelfSignedRequest server_request() {
    ua::pki::SelfSignedRequest r;
    r.common_name = "Plant";
    r.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:plant:server"},
                   {ua::pki::AltName::Kind::Dns, "server-01"},
                   {ua::pki::AltName::Kind::Dns, "*.line2.plant"},
                   {ua::pki::AltName::Kind::Ip, "10.0.0.5"},
                   {ua::pki::AltName::Kind::Ip, "fe80::1"}};
    return r;
}

TEST(CertChecks, ValidityBoundaries) {
    const ParsedCert c = made(server_request());
    const std::int64_t from = c.summary.not_before.seconds;
    const std::int64_t to = c.summary.not_after.seconds;
    const std::string valid = "Valid now (within the validity period, 5 minutes of clock difference tolerated).";
    const std::string not_yet = "Not valid yet: its validity period starts in the future (check both clocks).";
    const std::string expired = "Expired: its validity period has ended (or this machine's clock is wrong).";
    struct Case {
        std::int64_t now;
        CheckResult expected;
    };
    const std::vector<Case> cases{
        {from - 240, {valid, Level::Pass}},
        {from - 360, {not_yet, Level::Warning}},
        {to + 240, {valid, Level::Pass}},
        {to + 360, {expired, Level::Warning}},
        {to - (30 * 86'400 - 3600), {"Valid now, but expires in 29 days.", Level::Warning}},
        {to - 30 * 86'400, {valid, Level::Pass}},
        {to, {"Valid now, but expires in 0 days.", Level::Warning}},
    };
    for (const auto& k : cases) EXPECT_EQ(check_validity(c, k.now), k.expected) << k.now - from;
}

TEST(CertChecks, HostAgainstNames) {
    const ParsedCert c = made(server_request());
    const std::string names = "server-01, *.line2.plant, 10.0.0.5, fe80::1";
    struct Case {
        std::string host;
        CheckResult expected;
    };
    const std::vector<Case> cases{
        {"Server-01", {"The host name Server-01 is listed in the certificate.", Level::Pass}},
        {"plc.line2.plant", {"The host name plc.line2.plant is listed in the certificate.", Level::Pass}},
        {"line2.plant", {"The host name line2.plant is not listed in the certificate (it names " + names + ").", Level::Warning}},
        {"a.plc.line2.plant",
         {"The host name a.plc.line2.plant is not listed in the certificate (it names " + names + ").", Level::Warning}},
        {"[fe80:0:0::1]", {"The address fe80::1 is listed in the certificate.", Level::Pass}},
        {"10.0.0.5", {"The address 10.0.0.5 is listed in the certificate.", Level::Pass}},
        {"10.0.0.6", {"The address 10.0.0.6 is not listed in the certificate (it names " + names + ").", Level::Warning}},
    };
    for (const auto& k : cases) EXPECT_EQ(check_host(c, k.host), k.expected) << k.host;

    auto bare = server_request();
    bare.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:plant:server"}};
    EXPECT_EQ(check_host(made(bare), "plant").detail, "The host name plant is not listed in the certificate (it names no host).");
}

TEST(CertChecks, ApplicationUri) {
    const ParsedCert c = made(server_request());
    EXPECT_EQ(check_application_uri(c, "urn:plant:server"),
              (CheckResult{"The certificate's ApplicationUri is the server's (urn:plant:server).", Level::Pass}));
    EXPECT_EQ(check_application_uri(c, "urn:other"),
              (CheckResult{"The certificate names urn:plant:server but the server says it is urn:other.", Level::Warning}));
    EXPECT_EQ(check_application_uri(c, ""),
              (CheckResult{"The server did not state its ApplicationUri, so there is nothing to compare.", Level::Warning}));
    auto no_uri = server_request();
    no_uri.alt_names = {{ua::pki::AltName::Kind::Dns, "server-01"}};
    EXPECT_EQ(check_application_uri(made(no_uri), "urn:plant:server"),
              (CheckResult{"The certificate carries no ApplicationUri.", Level::Warning}));
}

class OpensslCerts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        f = std::make_unique<OpensslFixtures>();
        auto self_signed = [](const std::string& name, std::initializer_list<std::string> extra) {
            std::vector<std::string> args{"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key",
                                          "-out", name + ".pem", "-days", "365", "-subj", "/CN=" + name};
            args.insert(args.end(), extra.begin(), extra.end());
            run(args);
        };
        self_signed("sha1", {"-sha1"});
        self_signed("sha384", {"-sha384"});
        self_signed("pss", {"-sha256", "-sigopt", "rsa_padding_mode:pss"});
        self_signed("ca", {"-addext", "basicConstraints=critical,CA:TRUE"});
        run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr", "-subj", "/CN=leaf"});
        run({"x509", "-req", "-in", "leaf.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "7", "-days", "30",
             "-sha256", "-out", "leaf.pem"});
        run({"req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", "small.key", "-out", "small.pem", "-days", "365",
             "-subj", "/CN=small", "-sha256"});
    }
    static void TearDownTestSuite() { f.reset(); }
    static void run(const std::vector<std::string>& args) { f->openssl(args); }
    static ParsedCert cert(const std::string& name) { return parsed(f->der_of(name + ".pem")); }
    static std::unique_ptr<OpensslFixtures> f;
};
std::unique_ptr<OpensslFixtures> OpensslCerts::f;

TEST_F(OpensslCerts, KeyAndSignatureAgainstThePolicy) {
    const ParsedCert strong = made(server_request());
    struct Case {
        const ParsedCert& cert;
        std::uint8_t policy;
        CheckResult expected;
    };
    const ParsedCert small = cert("small"), sha1 = cert("sha1"), pss = cert("pss"), sha384 = cert("sha384");
    const std::vector<Case> cases{
        {small, 1, {"The 1024-bit key is outside 2048-4096 bits, which Basic256Sha256 allows.", Level::Blocking}},
        {small, 2, {"1024-bit key, sha256WithRSAEncryption: allowed by Basic128Rsa15.", Level::Pass}},
        {sha1, 1, {"Signed with sha1WithRSAEncryption: Basic256Sha256 requires SHA-256.", Level::Blocking}},
        {sha1, 3, {"2048-bit key, sha1WithRSAEncryption: allowed by Basic256.", Level::Pass}},
        {pss, 5, {"The signature algorithm RSASSA-PSS is not one this tool knows.", Level::Warning}},
        {sha384, 4, {"2048-bit key, sha384WithRSAEncryption: allowed by Aes128_Sha256_RsaOaep.", Level::Pass}},
        {strong, 0, {"SecurityPolicy None: the certificate secures nothing on the channel.", Level::Pass}},
        {small, 0, {"SecurityPolicy None: the certificate secures nothing on the channel.", Level::Pass}},
    };
    for (const auto& k : cases) EXPECT_EQ(check_key(k.cert, k.policy), k.expected) << int(k.policy);
}

TEST_F(OpensslCerts, IssuerSelfSignedOrFromTheIssuersFolder) {
    const ParsedCert self = cert("ca");
    EXPECT_EQ(check_issuer(self, {}),
              (CheckResult{"Self-signed, and the signature verifies with its own key. Trust applies to this certificate only.",
                           Level::Pass}));
    auto damaged_der = self.summary.der;
    damaged_der[damaged_der.size() - 5] ^= 0x01;  // inside the signature value
    EXPECT_EQ(check_issuer(parsed(damaged_der), {}),
              (CheckResult{"Claims to be self-signed, but the signature does not verify with its own key.", Level::Blocking}));

    EXPECT_EQ(check_issuer(cert("pss"), {}),
              (CheckResult{"Claims to be self-signed, but its signature algorithm (RSASSA-PSS) cannot be verified here.",
                           Level::Warning}));

    const ParsedCert leaf = cert("leaf");
    const std::vector<opc_engine::pki::Bytes> issuers{f->der_of("sha1.pem"), f->der_of("ca.pem")};
    EXPECT_EQ(check_issuer(leaf, issuers),
              (CheckResult{"Issued by CN=ca, a CA in the certificate store's issuers folder; the signature verifies.",
                           Level::Pass}));
    const std::vector<opc_engine::pki::Bytes> others{f->der_of("sha1.pem")};
    EXPECT_EQ(check_issuer(leaf, others),
              (CheckResult{"Issued by CN=ca, which is not in the issuers folder. Trust applies to this certificate only.",
                           Level::Warning}));
}

TEST(CertChecks, KeyUsageOfAnApplicationCertificate) {
    EXPECT_EQ(check_key_usage(made(server_request())),
              (CheckResult{"KeyUsage and ExtendedKeyUsage (serverAuth) are those of an application certificate.", Level::Pass}));
    auto partial = server_request();
    partial.key_usage = 0x05;  // digitalSignature, keyEncipherment
    partial.extended_key_usage.clear();
    EXPECT_EQ(check_key_usage(made(partial)),
              (CheckResult{"KeyUsage lacks nonRepudiation, dataEncipherment; no ExtendedKeyUsage.", Level::Warning}));
    auto client_only = server_request();
    client_only.extended_key_usage = {std::string(ua::pki::client_auth_oid)};
    EXPECT_EQ(check_key_usage(made(client_only)).detail, "ExtendedKeyUsage lacks serverAuth.");
}

TEST(CertChecks, AssessReadsTheIssuersFolder) {
    OpensslFixtures f;
    const ParsedCert c = made(server_request());
    std::filesystem::create_directories(f.path("pki/issuers/certs"));
    const auto review = assess_certificate(c, "server-01", "urn:plant:server", 1, f.path("pki"));
    EXPECT_EQ(review.summary.der, c.summary.der);
    EXPECT_EQ(review.validity.level, Level::Pass);
    EXPECT_EQ(review.host.level, Level::Pass);
    EXPECT_EQ(review.application_uri.level, Level::Pass);
    EXPECT_EQ(review.key.detail, "2048-bit key, sha256WithRSAEncryption: allowed by Basic256Sha256.");
    EXPECT_EQ(review.issuer.level, Level::Pass);
    EXPECT_EQ(review.key_usage.level, Level::Pass);
}

}  // namespace
