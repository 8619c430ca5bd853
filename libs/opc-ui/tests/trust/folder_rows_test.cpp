// The certificates section's rows from a real PKI folder: server certificates made by the
// engine's own certificate code, filed as the engine files them (refused ones under
// rejected/certs, trusted ones through save_trusted), then read back as rows.
#include <opc_ui/trust/pki_folder.hpp>

#include <opc_engine/pki/cert_store.hpp>
#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/pki/own_certificate.hpp>
#include <opc_engine/pki/pki_dirs.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace pki = opc_engine::pki;
using opc_ui::live::CertRow;
using opc_ui::live::CertSection;
using opc_ui::trust::folder_rows;
using opc_ui::trust::PresentedCertificate;

// A server certificate as a server on `host` would present it.
pki::ParsedCert server_certificate(const std::filesystem::path& scratch, std::string_view host) {
    // Each host gets a scratch folder of its own, so the certificates made for one test do not
    // share files. The result is parsed again from its DER bytes, which gives the form that the
    // filing functions and the SHA-1 checks need.
    auto own = pki::create_own_certificate(scratch / std::string(host), "urn:" + std::string(host) + ":server", host);
    EXPECT_TRUE(own.has_value());
    auto parsed = pki::summarize_certificate(own->der);
    EXPECT_TRUE(parsed.has_value());
    return *parsed;
}

// Files the certificate under the name the engine's own code derives from it, so that save_trusted
// can later find and drop this copy.
void file_rejected(const std::filesystem::path& root, const pki::ParsedCert& cert) {
    ASSERT_TRUE(pki::write_file_atomic(root / "rejected" / "certs" / pki::certificate_file_name(cert), cert.summary.der));
}

// dir must stay declared before root, because members are initialised in that order and root is
// built from dir. The constructor then creates the folders that the tests file certificates into.
struct CertFolder {
    hvx_test::TempDir dir;
    std::filesystem::path root = dir / "pki";
    CertFolder() { EXPECT_TRUE(pki::PkiDirs::create(root)); }
};

TEST(CertificatesFolderRows, RejectedAndTrustedServersBecomeRowsOfTheirSections) {
    CertFolder f;
    const pki::ParsedCert boiler = server_certificate(f.dir.path(), "boiler");
    const pki::ParsedCert press = server_certificate(f.dir.path(), "press");
    // Press is filed as rejected first and trusted afterwards. If the rejected copy stayed, the
    // folder would give three rows and not two.
    file_rejected(f.root, boiler);
    file_rejected(f.root, press);
    ASSERT_TRUE(pki::save_trusted(f.root, press)) << "trusting drops the rejected copy";
    std::ofstream(f.root / "trusted" / "certs" / "notes.der") << "not a certificate";

    // Each entry pairs a connection with the SHA-1 of the certificate its server presented; a row
    // gets its connection by matching that value.
    const std::vector<PresentedCertificate> presented{{"plant", boiler.summary.sha1}, {"line2", press.summary.sha1}};
    const std::vector<CertRow> rows = folder_rows(f.root, presented);
    ASSERT_EQ(rows.size(), 2u) << "one row per certificate; the file that is none is left out";

    EXPECT_EQ(rows[0].section, CertSection::Rejected);
    EXPECT_NE(rows[0].title.find("CN="), std::string::npos) << rows[0].title;
    EXPECT_EQ(rows[0].connection, std::optional<std::string>("plant"));
    EXPECT_TRUE(rows[0].attention) << "waiting for the user";
    EXPECT_TRUE(rows[0].detail.starts_with("to ")) << rows[0].detail;
    // The check covers the first 11 characters of the SHA-1: written in pairs with colons, that is
    // four pairs and three colons.
    EXPECT_NE(rows[0].detail.find("SHA-1 " + boiler.summary.sha1.substr(0, 11)), std::string::npos) << rows[0].detail;

    EXPECT_EQ(rows[1].section, CertSection::TrustedServers);
    EXPECT_NE(rows[1].detail.find("SHA-1 " + press.summary.sha1.substr(0, 11)), std::string::npos) << rows[1].detail;
    EXPECT_EQ(rows[1].connection, std::optional<std::string>("line2"));
    // Press matches a connection just as boiler does, but it is already trusted, so nothing is
    // left for the user to decide.
    EXPECT_FALSE(rows[1].attention);
}

TEST(CertificatesFolderRows, ACertificateNoConnectionPresentedHasNoConnectionAndIssuersNever) {
    CertFolder f;
    const pki::ParsedCert stray = server_certificate(f.dir.path(), "stray");
    const pki::ParsedCert ca = server_certificate(f.dir.path(), "ca");
    file_rejected(f.root, stray);
    ASSERT_TRUE(pki::write_file_atomic(f.root / "issuers" / "certs" / "ca.der", ca.summary.der));

    // The issuer's own SHA-1 is listed as presented on purpose. A match by SHA-1 alone would give
    // its row the connection "plant", so the empty connection below shows that issuers are left
    // out of the matching.
    const std::vector<PresentedCertificate> presented{{"plant", ca.summary.sha1}};
    const std::vector<CertRow> rows = folder_rows(f.root, presented);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].section, CertSection::Rejected);
    // The stray certificate is in no presented entry, so its row is still listed but names no
    // connection.
    EXPECT_EQ(rows[0].connection, std::nullopt);
    EXPECT_EQ(rows[1].section, CertSection::Issuers);
    EXPECT_EQ(rows[1].connection, std::nullopt) << "an issuer is no server's certificate";
}

TEST(CertificatesFolderRows, AMissingFolderGivesNoRows) {
    hvx_test::TempDir dir;
    // The temporary folder exists but "absent" inside it was never created, so the missing root
    // has to give an empty list.
    EXPECT_TRUE(folder_rows(dir / "absent", {}).empty());
}

}  // namespace
