// Certificate store files in real folders, and the two certificate-folder commands of the engine.
#include <opc_engine/engine/cert_commands.hpp>
#include <opc_engine/pki/cert_store.hpp>
#include <opc_engine_testing/shared_errors.hpp>

#include "cert_fixtures.hpp"

#include <ua/pki/certificate.hpp>

#include <hvx_test/support.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using opc_engine_testing::errors_of;

pki::ParsedCert made(std::string common_name) {
    ua::pki::SelfSignedRequest r;
    r.key_bits = 1024;  // quick to make; the store does not look at the key
    r.common_name = std::move(common_name);
    r.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:store:test"}};
    auto cert = ua::pki::create_self_signed(r);
    EXPECT_TRUE(cert);
    auto parsed = pki::summarize_certificate(cert->certificate.der());
    EXPECT_TRUE(parsed);
    return *parsed;
}

void write_der(const fs::path& path, const pki::Bytes& der) {
    fs::create_directories(path.parent_path());
    hvx_test::write_text(path, std::string(der.begin(), der.end()));
}

void write_pem(const fs::path& path, const pki::Bytes& der) {
    fs::create_directories(path.parent_path());
    hvx_test::write_text(path, ua::pki::pem_armour("CERTIFICATE", der));
}

TEST(CertStore, FileNamesFromTheCommonName) {
    const auto plant = made("Plant/Server: A");
    const std::string thumbprint = pki::thumbprint_sha1(plant.summary.der);
    EXPECT_THAT(thumbprint, testing::MatchesRegex("[0-9A-F]{40}"));
    EXPECT_EQ(pki::certificate_file_name(plant), "PlantServer A [" + thumbprint + "].der");

    const auto nameless = made("");
    EXPECT_EQ(pki::certificate_file_name(nameless), pki::thumbprint_sha1(nameless.summary.der) + ".der");

    // 63 letters, a blank as the 64th kept character, then more: the cut leaves the blank, which goes.
    // X.509 tools refuse names over 64 characters, so the parsed name is set by hand.
    auto long_name = made("Long");
    long_name.common_name = std::string(30, 'x') + "\x01\"" + std::string(33, 'x') + " " + std::string(36, 'y');
    EXPECT_EQ(pki::certificate_file_name(long_name),
              std::string(63, 'x') + " [" + pki::thumbprint_sha1(long_name.summary.der) + "].der");
}

TEST(CertStore, FilesAreFoundByContentAndExtension) {
    hvx_test::TempDir dir;
    const auto cert = made("Server");
    const auto other = made("Other");
    write_pem(dir / "certs" / "cert.pem", cert.summary.der);
    write_der(dir / "certs" / "cert.DER", cert.summary.der);
    write_der(dir / "certs" / "cert.txt", cert.summary.der);
    write_der(dir / "certs" / "other.crt", other.summary.der);
    hvx_test::write_text(dir / "certs" / "broken.pem", "-----BEGIN CERTIFICATE-----\nnot base64\n");

    auto found = pki::find_certificate_files(dir / "certs", cert.summary.der);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<fs::path>{dir / "certs" / "cert.DER", dir / "certs" / "cert.pem"}));
    EXPECT_EQ(pki::certificate_files(dir / "certs").size(), 3u);
    EXPECT_TRUE(pki::certificate_files(dir / "missing").empty());
}

TEST(CertStore, SavingTrustedDropsTheRejectedCopies) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "pki";
    const auto cert = made("Server");
    write_der(root / "rejected" / "certs" / "copy.der", cert.summary.der);
    write_pem(root / "rejected" / "certs" / "copy.pem", cert.summary.der);
    ASSERT_TRUE(pki::save_trusted(root, cert));
    const fs::path saved = root / "trusted" / "certs" / pki::certificate_file_name(cert);
    EXPECT_EQ(hvx_test::read_text(saved), std::string(cert.summary.der.begin(), cert.summary.der.end()));
    EXPECT_TRUE(fs::is_empty(root / "rejected" / "certs"));
}

TEST(CertCommands, PersistTestTrustFindsNormalizedThumbprints) {
    hvx_test::TempDir dir;
    engine::EngineSettings settings;
    settings.pki_root = dir / "pki";
    engine::shared::Shared shared;
    const auto cert = made("Server");
    const std::string thumbprint = pki::thumbprint_sha1(cert.summary.der);
    settings.test_trusted[thumbprint] = cert.summary.der;

    std::string written;  // lower case, with colons between the pairs
    for (std::size_t i = 0; i < thumbprint.size(); i += 2)
        written += (i ? ":" : "") + std::string(1, char(std::tolower(thumbprint[i]))) + char(std::tolower(thumbprint[i + 1]));
    engine::persist_test_trust(settings, shared, "AB CD");
    engine::persist_test_trust(settings, shared, written);
    EXPECT_TRUE(settings.test_trusted.empty());
    EXPECT_TRUE(fs::exists(settings.pki_root / "trusted" / "certs" / pki::certificate_file_name(cert)));
    engine::persist_test_trust(settings, shared, written);
    EXPECT_EQ(errors_of(shared), (std::vector<std::string>{
                                     "no certificate with thumbprint AB CD was trusted during a test",
                                     "no certificate with thumbprint " + written + " was trusted during a test"}));
}

TEST(CertCommands, PersistTestTrustReportsAFailedSave) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    engine::EngineSettings settings;
    settings.pki_root = dir / "file" / "pki";
    engine::shared::Shared shared;
    const auto cert = made("Server");
    settings.test_trusted[pki::thumbprint_sha1(cert.summary.der)] = cert.summary.der;
    engine::persist_test_trust(settings, shared, pki::thumbprint_sha1(cert.summary.der));
    const auto errors = errors_of(shared);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::StartsWith("the certificate was not saved to the trusted folder: cannot create "));
    EXPECT_TRUE(settings.test_trusted.empty());
}

TEST(CertCommands, ForgetRejectedDeletesEveryCopyByContent) {
    hvx_test::TempDir dir;
    engine::EngineSettings settings;
    settings.pki_root = dir / "pki";
    engine::shared::Shared shared;
    const auto cert = made("Server");
    const fs::path rejected = settings.pki_root / "rejected" / "certs";
    write_der(rejected / "a.der", cert.summary.der);
    write_pem(rejected / "a.pem", cert.summary.der);
    write_der(rejected / "a.txt", cert.summary.der);
    const std::string thumbprint = pki::thumbprint_sha1(cert.summary.der);
    engine::forget_rejected(settings, shared, thumbprint);
    EXPECT_TRUE(errors_of(shared).empty());
    EXPECT_FALSE(fs::exists(rejected / "a.der"));
    EXPECT_FALSE(fs::exists(rejected / "a.pem"));
    EXPECT_TRUE(fs::exists(rejected / "a.txt"));
    engine::forget_rejected(settings, shared, thumbprint);
    EXPECT_EQ(errors_of(shared), (std::vector<std::string>{"no rejected certificate with thumbprint " + thumbprint}));
}

}  // namespace
