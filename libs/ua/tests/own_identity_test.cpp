// The own certificate and key on disk: made once when the PKI folder holds none, read back on
// the next start, the key owner-only; broken or half-present files are reported, not replaced;
// a writer killed at any step leaves the old pair, no pair, or the new one.
#include <ua/pki/own_identity.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace ua::pki;
namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OwnIdentity, MadeOnceOwnerOnlyAndReadBack) {
    hvx_test::TempDir pki;
    const auto files = own_identity_files(pki.path());
    EXPECT_EQ(files.certificate, pki.path() / "own" / "cert.der");
    EXPECT_EQ(files.key, pki.path() / "own" / "private" / "key.pem");
    const auto request = server_certificate_request("Halvex simulator", "urn:halvex:simulator", "127.0.0.1");

    auto made = load_or_create_identity(files, request);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_EQ(mode_of(files.key), 0600u);
    EXPECT_EQ(mode_of(files.key.parent_path()), 0700u);
    EXPECT_EQ(made->certificate.common_name(), "Halvex simulator");
    EXPECT_EQ(made->certificate.uris(), std::vector<std::string>{"urn:halvex:simulator"});
    EXPECT_EQ(made->certificate.ip_addresses(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(made->key.bits(), 2048u);
    EXPECT_EQ(hvx_test::read_text(files.key).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);

    auto again = load_or_create_identity(files, request);
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_EQ(again->certificate, made->certificate);
}

TEST(OwnIdentity, AHostNameBecomesADnsEntryAndANonAsciiOneIsLeftOut) {
    const auto named = server_certificate_request("s", "urn:s", "plant.example");
    ASSERT_EQ(named.alt_names.size(), 2u);
    EXPECT_EQ(named.alt_names[1].kind, AltName::Kind::Dns);
    EXPECT_EQ(named.extended_key_usage, std::vector<std::string>{std::string(server_auth_oid)});
    EXPECT_EQ(server_certificate_request("s", "urn:s", "h\xc3\xb6st").alt_names.size(), 1u);
    EXPECT_EQ(server_certificate_request("s", "urn:s", "::1").alt_names[1].kind, AltName::Kind::Ip);
}

TEST(OwnIdentity, BrokenOrHalfPresentFilesAreReportedAndLeftAlone) {
    hvx_test::TempDir pki, other;
    const auto files = own_identity_files(pki.path());
    const auto request = server_certificate_request("Halvex simulator", "urn:halvex:simulator", "localhost");
    auto made = load_or_create_identity(files, request);
    ASSERT_TRUE(made);
    auto stranger = load_or_create_identity(own_identity_files(other.path()), request);
    ASSERT_TRUE(stranger);

    // Another key beside the certificate.
    fs::copy_file(own_identity_files(other.path()).key, files.key, fs::copy_options::overwrite_existing);
    const std::string planted = hvx_test::read_text(files.key);
    auto mismatched = load_or_create_identity(files, request);
    ASSERT_FALSE(mismatched);
    EXPECT_NE(mismatched.error().text.find("is not the key of the certificate"), std::string::npos);
    EXPECT_EQ(mismatched.error().text.find("PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(hvx_test::read_text(files.key), planted);

    // The key alone is missing.
    fs::remove(files.key);
    EXPECT_FALSE(load_or_create_identity(files, request));
    EXPECT_FALSE(fs::exists(files.key));

    // The certificate cannot be written: the key written before it goes again.
    hvx_test::write_text(pki.path() / "blocked", "a file where a folder should be");
    const IdentityFiles blocked{pki.path() / "blocked" / "cert.der", pki.path() / "keys" / "key.pem"};
    EXPECT_FALSE(load_or_create_identity(blocked, request));
    EXPECT_FALSE(fs::exists(blocked.key));
}

// The writer's crash-safe file writes counted in the child; the one numbered `kill_at` dies just
// before its rename.
int writes_seen = 0;
int kill_at = 0;
void kill_before_rename(const fs::path&) {
    if (++writes_seen == kill_at) ::raise(SIGKILL);
}

TEST(OwnIdentity, AWriterKilledAtAnyStepLeavesBothFilesOrNeither) {
    const auto request = server_certificate_request("Halvex server", "urn:halvex:server", "localhost");
    const auto old_pair = create_self_signed(request);
    const auto new_pair = create_self_signed(request);
    ASSERT_TRUE(old_pair && new_pair);
    // Four writes: the staged key and certificate, then the key and the certificate in place.
    for (bool replacing : {false, true}) {
        for (int step = 1; step <= 5; ++step) {
            SCOPED_TRACE(testing::Message() << (replacing ? "replacing a pair" : "a first pair") << ", killed at write "
                                            << step);
            hvx_test::TempDir pki;
            const auto files = own_identity_files(pki.path());
            if (replacing) {
                ASSERT_TRUE(write_identity(*old_pair, files));
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                kill_at = step;
                hvx_core::file_write_testing::set_before_rename_hook(kill_before_rename);
                ::_exit(write_identity(*new_pair, files) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (step <= 4) {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            } else {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            // Before both staged files are written the old pair stands (or none, and a start makes
            // one); after, the next start completes the new pair.
            auto loaded = load_or_create_identity(files, request);
            ASSERT_TRUE(loaded) << loaded.error().text;
            if (step >= 3) {
                EXPECT_EQ(loaded->certificate.der(), new_pair->certificate.der());
            } else if (replacing) {
                EXPECT_EQ(loaded->certificate.der(), old_pair->certificate.der());
            }
            const auto staged = staged_files(files);
            EXPECT_FALSE(fs::exists(staged.key));
            EXPECT_FALSE(fs::exists(staged.certificate));
            // Nor does any temporary file of the killed writer stay, the key's least of all.
            EXPECT_EQ(names_in(files.certificate.parent_path()), (std::vector<std::string>{"cert.der", "private"}));
            EXPECT_EQ(names_in(files.key.parent_path()), std::vector<std::string>{"key.pem"});
            // What was loaded is what the next start reads.
            auto again = load_or_create_identity(files, request);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->certificate.der(), loaded->certificate.der());
        }
    }
}

TEST(OwnIdentity, AnOpenKeyFolderIsMadeOwnerOnlyAndAPemCertificateIsWrittenAsPem) {
    hvx_test::TempDir pki;
    fs::create_directories(pki.path() / "private");
    fs::permissions(pki.path() / "private", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    const IdentityFiles files{pki.path() / "own" / "expired-cert.pem", pki.path() / "private" / "expired-key.pem"};
    auto request = server_certificate_request("Halvex simulator (expired)", "urn:halvex:simulator", "localhost");
    request.not_before = 1577836800;
    request.validity_days = 1;
    auto made = create_self_signed(request);
    ASSERT_TRUE(made);
    ASSERT_TRUE(write_identity(*made, files));
    EXPECT_EQ(mode_of(pki.path() / "private"), 0700u);
    EXPECT_EQ(mode_of(files.key), 0600u);
    EXPECT_EQ(hvx_test::read_text(files.certificate).rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
    auto read = read_identity(files.certificate, files.key);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->certificate, made->certificate);
    EXPECT_EQ(read->certificate.not_after(), 1577923200);
}

TEST(OwnIdentity, FindingsNameWhatMakesAnIdentityUnusable) {
    hvx_test::TempDir pki, other;
    const auto files = own_identity_files(pki.path());
    const auto request = server_certificate_request("Halvex", "urn:host:halvex", "host");
    ASSERT_TRUE(load_or_create_identity(files, request));
    ASSERT_TRUE(load_or_create_identity(own_identity_files(other.path()), request));
    const auto stranger_key = own_identity_files(other.path()).key;
    struct Case {
        std::string what;
        IdentityFiles files;
        std::string uri;
        std::vector<std::string> found;  // a part of each finding
    };
    const std::vector<Case> cases{
        {"usable", files, "urn:host:halvex", {}},
        {"another application URI", files, "urn:other", {"does not name the application URI urn:other (it names urn:host:halvex)"}},
        {"another key", {files.certificate, stranger_key}, "urn:host:halvex", {"is not the key of the certificate"}},
        {"nothing there", {pki.path() / "none.der", pki.path() / "none.pem"}, "urn:host:halvex", {"cannot read", "cannot read"}},
        {"not a certificate file", {pki.path() / "cert.crt", files.key}, "urn:host:halvex", {"only \".der\" and \".pem\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto findings = identity_findings(c.files, c.uri);
        ASSERT_EQ(findings.size(), c.found.size()) << (findings.empty() ? "" : findings[0]);
        for (std::size_t i = 0; i < findings.size(); ++i) {
            EXPECT_NE(findings[i].find(c.found[i]), std::string::npos) << findings[i];
            EXPECT_EQ(findings[i].find("Bad_"), std::string::npos) << findings[i];
        }
    }
}

}  // namespace
