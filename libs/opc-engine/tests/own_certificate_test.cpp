// The PKI tree and the own certificate on a real folder: creation with owner-only modes, loading,
// archiving of unusable pairs, renewal, and the engine's start without a certificate.
#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/renewal.hpp>
#include <opc_engine/pki/own_certificate.hpp>
#include <opc_engine/pki/pki_dirs.hpp>
#include <opc_engine_testing/folder_listing.hpp>

#include <ua/pki/certificate.hpp>
#include <ua/pki/own_identity.hpp>
#include <ua/pki/trust.hpp>

#include <hvx_test/log_capture.hpp>
#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace std::chrono_literals;
using hvx_test::LogCapture;
using opc_engine_testing::names_in;

unsigned checked_mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

ua::pki::Certificate certificate_at(const fs::path& root) {
    auto cert = ua::pki::Certificate::read_file(pki::own_cert_path(root));
    EXPECT_TRUE(cert) << cert.error().text;
    return *cert;
}

// A pair written by the stack directly, for states the engine itself never makes.
void write_pair(const fs::path& root, ua::pki::SelfSignedRequest request) {
    auto made = ua::pki::create_self_signed(request);
    ASSERT_TRUE(made) << made.error().text;
    ASSERT_TRUE(ua::pki::write_identity(*made, {pki::own_cert_path(root), pki::own_key_path(root)}));
}

ua::pki::SelfSignedRequest request_with_uri(std::string uri) {
    ua::pki::SelfSignedRequest request;
    request.common_name = "Earlier";
    if (!uri.empty()) request.alt_names.push_back({ua::pki::AltName::Kind::Uri, std::move(uri)});
    return request;
}

TEST(PkiFolders, FreshRootGetsOwnerOnlyTreeAndANewCertificate) {
    LogCapture log("warn");
    hvx_test::TempDir dir;
    const fs::path root = dir / "config" / "pki";
    auto own = pki::ensure_own_certificate(root, "urn:plc-host:halvex", "plc-host");
    ASSERT_TRUE(own) << own.error();
    EXPECT_EQ(own->application_uri, "urn:plc-host:halvex");
    for (const char* folder : {"own", "own/private", "trusted/certs", "trusted/crl", "rejected/certs", "issuers/certs",
                               "issuers/crl"})
        EXPECT_EQ(checked_mode_of(root / folder), 0700u) << folder;
    EXPECT_EQ(checked_mode_of(pki::own_key_path(root)), 0600u);
    EXPECT_EQ(names_in(root / "own"), (std::vector<std::string>{"cert.der", "private"}));
    EXPECT_EQ(names_in(root / "own" / "private"), (std::vector<std::string>{"key.pem"}));
    EXPECT_TRUE(log.lines().empty());

    const auto cert = certificate_at(root);
    EXPECT_EQ(cert.der(), own->der);
    EXPECT_EQ(cert.common_name(), "Halvex");
    EXPECT_EQ(cert.subject_text(), "O=Halvex,CN=Halvex");
    EXPECT_EQ(cert.uris(), (std::vector<std::string>{"urn:plc-host:halvex"}));
    EXPECT_EQ(cert.dns_names(), (std::vector<std::string>{"plc-host"}));
    EXPECT_EQ(cert.key_usage(), std::optional<std::uint16_t>(0x2F));
    EXPECT_EQ(cert.not_after() - cert.not_before(), 730 * 86'400);
    EXPECT_TRUE(cert.self_signed());
    EXPECT_NE(cert.serial_hex(), "2A");

    // A second start finds the same certificate and writes nothing.
    auto again = pki::ensure_own_certificate(root, "urn:other:halvex", "other");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->der, own->der);
    EXPECT_EQ(again->application_uri, "urn:plc-host:halvex");
}

TEST(PkiFolders, ExistingFoldersAreMadeOwnerOnly) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "pki";
    fs::create_directories(root / "trusted" / "certs");
    fs::permissions(root / "trusted" / "certs", fs::perms::all);
    ASSERT_TRUE(pki::PkiDirs::create(root));
    EXPECT_EQ(checked_mode_of(root / "trusted" / "certs"), 0700u);
    EXPECT_EQ(checked_mode_of(root), 0700u);
}

TEST(PkiFolders, ALinkOrFileInPlaceOfAFolderIsRefused) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "pki";
    fs::create_directories(root / "trusted");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", root / "trusted" / "certs");
    const auto made = pki::PkiDirs::create(root);
    ASSERT_FALSE(made);
    EXPECT_THAT(made.error(), testing::HasSubstr("is not a folder"));

    hvx_test::write_text(dir / "plain-file", "x");
    EXPECT_FALSE(pki::PkiDirs::create(dir / "plain-file" / "pki"));
}

TEST(PkiFolders, TemporaryRootsHaveRandomOwnerOnlyNames) {
    auto first = pki::create_temporary_root();
    auto second = pki::create_temporary_root();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_THAT(first->filename().string(), testing::StartsWith("opc-tessel-pki-"));
    EXPECT_EQ(checked_mode_of(*first), 0700u);
    fs::remove_all(*first);
    fs::remove_all(*second);
}

TEST(OwnCertificate, SerialsAreRandomAndHostEntriesFollowTheirKind) {
    hvx_test::TempDir dir;
    struct Case {
        std::string host;
        std::vector<std::string> dns;
        std::vector<std::string> ips;
    };
    const std::vector<Case> cases{{"192.168.4.20", {}, {"192.168.4.20"}},
                                  {"fe80::1", {}, {"fe80::1"}},
                                  {"plant-pc", {"plant-pc"}, {}},
                                  {"", {}, {}},
                                  {"h\xc3\xb6st", {}, {}}};
    std::set<std::string> serials;
    int n = 0;
    for (const auto& c : cases) {
        const fs::path root = dir / std::to_string(n++);
        ASSERT_TRUE(pki::PkiDirs::create(root));
        auto own = pki::create_own_certificate(root, "urn:x:halvex", c.host);
        ASSERT_TRUE(own) << own.error();
        const auto cert = certificate_at(root);
        EXPECT_EQ(cert.dns_names(), c.dns) << c.host;
        EXPECT_EQ(cert.ip_addresses(), c.ips) << c.host;
        EXPECT_EQ(cert.uris(), (std::vector<std::string>{"urn:x:halvex"}));
        serials.insert(cert.serial_hex());
    }
    EXPECT_EQ(serials.size(), cases.size());
}

struct Unusable {
    const char* what;
    void (*make)(const fs::path& root);
};

TEST(OwnCertificate, UnusablePairsAreArchivedAndReplaced) {
    const std::vector<Unusable> cases{
        {"key missing",
         [](const fs::path& root) {
             write_pair(root, request_with_uri("urn:old:halvex"));
             fs::remove(pki::own_key_path(root));
         }},
        {"no URI", [](const fs::path& root) { write_pair(root, request_with_uri("")); }},
        {"key of another certificate",
         [](const fs::path& root) {
             write_pair(root, request_with_uri("urn:old:halvex"));
             const fs::path other = root / "other";
             write_pair(other, request_with_uri("urn:old:halvex"));
             fs::copy_file(pki::own_key_path(other), pki::own_key_path(root), fs::copy_options::overwrite_existing);
         }},
        {"garbage certificate",
         [](const fs::path& root) {
             write_pair(root, request_with_uri("urn:old:halvex"));
             hvx_test::write_text(pki::own_cert_path(root), "not DER");
         }},
    };
    for (const auto& c : cases) {
        LogCapture log("warn");
        hvx_test::TempDir dir;
        const fs::path root = dir / "pki";
        ASSERT_TRUE(pki::PkiDirs::create(root));
        c.make(root);
        const bool had_key = fs::exists(pki::own_key_path(root));
        const auto old_der = hvx_test::read_text(pki::own_cert_path(root));
        auto own = pki::ensure_own_certificate(root, "urn:new:halvex", "new-host");
        ASSERT_TRUE(own) << c.what << ": " << own.error();
        EXPECT_EQ(own->application_uri, "urn:new:halvex") << c.what;
        EXPECT_EQ(log.matching("the own certificate or key is unreadable or has no ApplicationUri; replacing it").size(), 1u)
            << c.what;
        const std::regex archived_cert(R"(cert\.der\.\d{8}T\d{6}Z)");
        const auto own_names = names_in(root / "own");
        ASSERT_EQ(own_names.size(), 3u) << c.what;
        EXPECT_TRUE(std::regex_match(own_names[1], archived_cert)) << own_names[1];
        EXPECT_EQ(hvx_test::read_text(root / "own" / own_names[1]), old_der) << c.what;
        const auto stamp = own_names[1].substr(std::string("cert.der.").size());
        const auto private_names = names_in(root / "own" / "private");
        if (had_key)
            EXPECT_EQ(private_names, (std::vector<std::string>{"key.pem", "key.pem." + stamp})) << c.what;
        else
            EXPECT_EQ(private_names, (std::vector<std::string>{"key.pem"})) << c.what;
        EXPECT_TRUE(pki::load_own_certificate(root)) << c.what;
    }
}

TEST(OwnCertificate, ExpiredButUsableCertificateIsKept) {
    LogCapture log("warn");
    hvx_test::TempDir dir;
    const fs::path root = dir / "pki";
    ASSERT_TRUE(pki::PkiDirs::create(root));
    auto request = request_with_uri("urn:old:halvex");
    request.not_before = ua::pki::unix_now() - 10 * 86'400;
    request.validity_days = 1;
    write_pair(root, request);
    const auto before = hvx_test::read_text(pki::own_cert_path(root));
    auto own = pki::ensure_own_certificate(root, "urn:new:halvex", "h");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->application_uri, "urn:old:halvex");
    EXPECT_EQ(hvx_test::read_text(pki::own_cert_path(root)), before);
    EXPECT_TRUE(log.lines().empty());
}

TEST(OwnCertificate, ArchiveStampIsUtcSeconds) {
    const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 19} + std::chrono::hours(15) +
                      std::chrono::minutes(37) + std::chrono::seconds(4);
    EXPECT_EQ(pki::archive_stamp(when), "20261219T153704Z");
}

TEST(Renewal, KeepsTheUriArchivesThePairAndUpdatesTheSharedState) {
    hvx_test::TempDir dir;
    auto settings = std::make_shared<engine::EngineSettings>();
    settings->pki_root = dir / "pki";
    settings->default_application_uri = "urn:default:halvex";
    settings->host_name = "old-host";
    auto first = pki::ensure_own_certificate(settings->pki_root, "urn:kept:halvex", "old-host");
    ASSERT_TRUE(first);
    settings->host_name = "new-host";

    auto shared = std::make_shared<engine::shared::Shared>();
    const auto version = shared->read([](const engine::shared::State& s) { return s.version; });
    asio::io_context io;
    asio::co_spawn(io, engine::renew_own_certificate(shared, settings), asio::detached);
    io.run();

    const auto cert = certificate_at(settings->pki_root);
    EXPECT_NE(cert.der(), first->der);
    EXPECT_EQ(cert.uris(), (std::vector<std::string>{"urn:kept:halvex"}));
    EXPECT_EQ(cert.dns_names(), (std::vector<std::string>{"new-host"}));
    EXPECT_EQ(names_in(settings->pki_root / "own").size(), 3u);
    EXPECT_EQ(names_in(settings->pki_root / "own" / "private").size(), 2u);
    shared->read([&](const engine::shared::State& s) {
        EXPECT_EQ(s.version, version + 1);
        ASSERT_TRUE(s.own_certificate);
        EXPECT_EQ(s.own_certificate->der, cert.der());
        EXPECT_TRUE(s.errors.empty());
    });
    EXPECT_TRUE(shared->changed.wait_for(0ms));
}

TEST(Renewal, FailureQueuesAnErrorAndKeepsTheCertificate) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    auto settings = std::make_shared<engine::EngineSettings>();
    settings->pki_root = dir / "file" / "pki";
    auto shared = std::make_shared<engine::shared::Shared>();
    shared->write([](engine::shared::State& s, std::uint64_t) { s.own_certificate = pki::CertSummary{}; });
    asio::io_context io;
    asio::co_spawn(io, engine::renew_own_certificate(shared, settings), asio::detached);
    io.run();
    shared->read([&](const engine::shared::State& s) {
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_THAT(s.errors.front().text,
                    testing::StartsWith("the own certificate was not renewed: cannot create the PKI folders under "));
        EXPECT_FALSE(s.errors.front().conn);
        EXPECT_TRUE(s.own_certificate);
    });
}

TEST(EngineStart, WithoutPkiRootTheErrorQueueStartsWithTheReason) {
    LogCapture log("warn");
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    engine::StartInputs inputs;
    inputs.pki_root = dir / "file" / "pki";
    engine::prepare_own_certificate(inputs);
    ASSERT_TRUE(inputs.own_certificate_error);
    auto handle = engine::EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(handle) << handle.error();
    handle->shared()->read([](const engine::shared::State& s) {
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_THAT(s.errors.front().text,
                    testing::StartsWith("the own certificate is not available: cannot create the PKI folders under "));
        EXPECT_FALSE(s.own_certificate);
    });
    EXPECT_EQ(log.matching("no own certificate: connections with a security policy will fail").size(), 1u);
}

}  // namespace
