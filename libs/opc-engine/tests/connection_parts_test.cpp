// The connection task's parts that need no server: the record of a failure, the look into the
// client's "rejected" folder, the working folder, the tap queue under pressure, the certificate
// change check and the endpoint list the connection dialog shows.
#include "engine_road.hpp"

#include <opc_engine/engine/conn/tap_queue.hpp>
#include <opc_engine/engine/conn/trust.hpp>
#include <opc_engine/engine/conn/upkeep.hpp>
#include <opc_engine/stack/client.hpp>
#include <opc_engine/stack/discover.hpp>
#include <opc_engine/stack/endpoints.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace opc_engine::engine::conn {
namespace {

namespace fs = std::filesystem;

TEST(ConnectionParts, MarkFailedKeepsTheChangeTimeForTheSameStatus) {
    shared::Shared shared;
    // mark_failed fills in an existing record, so one has to be there first.
    shared.write([](shared::State& s, std::uint64_t) {
        shared::ConnRecord r;
        r.conn = ConnId{1};
        s.connections.push_back(r);
    });
    // Copies the time out under the read access, so later writes cannot alter the value kept in
    // first.
    auto at = [&] { return shared.read([](const shared::State& s) { return s.connection(ConnId{1})->changed_at; }); };
    mark_failed(shared, ConnId{1}, {"first", 0x80AB0000}, {});
    const auto first = at();
    mark_failed(shared, ConnId{1}, {"second", 0x80AB0000}, {});
    // The same status again keeps the time of the first failure, so repeated attempts do not make
    // an old fault look new; the text is still replaced.
    EXPECT_EQ(at(), first);
    auto r = shared.read([](const shared::State& s) { return *s.connection(ConnId{1}); });
    EXPECT_EQ(r.error->text, "second");
    mark_failed(shared, ConnId{1}, {"no status", std::nullopt}, {});
    r = shared.read([](const shared::State& s) { return *s.connection(ConnId{1}); });
    EXPECT_EQ(r.status, 0x80010000u) << "Bad_UnexpectedError stands in";
    EXPECT_NE(r.changed_at, first);
    const auto version = shared.read([](const shared::State& s) { return s.version; });
    mark_failed(shared, ConnId{9}, {"unknown", 1}, {});
    // The write counts as one version even when no record has the id.
    EXPECT_EQ(shared.read([](const shared::State& s) { return s.version; }), version + 1);
}

TEST(ConnectionParts, RejectedFolderCountsAnyEntry) {
    hvx_test::TempDir dir;
    EXPECT_FALSE(has_rejected_certificates(dir.path())) << "no folder";
    fs::create_directories(dir.path() / "rejected");
    EXPECT_FALSE(has_rejected_certificates(dir.path()));
    // The content "x" is no certificate: the check looks for entries and does not parse them. A
    // missing folder and an empty one both count as none.
    hvx_test::write_text(dir.path() / "rejected" / "x.der", "x");
    EXPECT_TRUE(has_rejected_certificates(dir.path()));
}

TEST(ConnectionParts, WorkingFoldersArePrivateFreshAndGoWithTheirOwner) {
    hvx_test::TempDir tmp;
    // Declared outside the block so that the path is still known once the folder's owner is gone.
    fs::path made;
    {
        // The lambda limits TmpdirFor to the call of make(). The folder keeps its path afterwards,
        // so only its creation depends on the temporary directory.
        auto folder = [&] {
            const opc_engine_test::TmpdirFor in(tmp.path());
            return stack::WorkingFolder::make();
        }();
        ASSERT_TRUE(folder) << folder.error().text;
        made = (*folder)->path();
        EXPECT_EQ(made.parent_path(), tmp.path());
        // The process id in the name keeps the folders of programs running side by side apart.
        EXPECT_TRUE(made.filename().string().starts_with("opc-tessel-stack-" + std::to_string(::getpid()) + "-"));
        struct stat info{};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        // The mask 0777 strips the file type from st_mode and leaves the permission bits: all
        // rights for the owner, none for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "no other user can plant a trusted certificate";
        EXPECT_TRUE(fs::is_directory(made / "trusted"));
        EXPECT_TRUE(fs::is_directory(made / "rejected"));
    }
    // The owner went at the end of the block and took the folder with it, including "trusted" and
    // "rejected".
    EXPECT_FALSE(fs::exists(made));
    auto refused = [&] {
        // The parent does not exist and is not created: make() returns an error instead.
        const opc_engine_test::TmpdirFor in(tmp.path() / "missing");
        return stack::WorkingFolder::make();
    }();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().text.starts_with("cannot create the client's working folder ")) << refused.error().text;
    EXPECT_EQ(refused.error().status, ua::status::Bad_ConfigurationError);
}

TEST(ConnectionParts, ProbePortFallsBackTo4840) {
    EXPECT_EQ(stack::probe_port(std::nullopt), 4840);
    EXPECT_EQ(stack::probe_port("4841"), 4841);
    // A leading plus sign is accepted. 70000 does not fit a port of 16 bits, and "48a0" must not
    // be read as 48: text that is not a number to its end counts as no port.
    EXPECT_EQ(stack::probe_port("+4841"), 4841);
    EXPECT_EQ(stack::probe_port("70000"), 4840);
    EXPECT_EQ(stack::probe_port("48a0"), 4840);
}

TEST(ConnectionParts, AFullTapQueueKeepsWhatTheCertificateCheckNeeds) {
    // Room for two events in the main queue and one in the side list, which takes events with
    // channel facts when the main queue is full.
    TapQueue queue({2, 1'000, 1});
    auto plain = [] {
        TapEvent e;
        e.bytes.assign(10, 0);
        return e;
    };
    auto open = plain();
    open.open_channel = OpenChannelFacts{true, std::nullopt, {1, 2}};
    queue.push(plain());
    queue.push(plain());
    // The main queue is full, so this plain event is the first one dropped. The next one carries
    // channel facts and goes to the side list.
    queue.push(plain());
    queue.push(open);
    queue.push(open);  // the side list holds one
    std::vector<TapEvent> batch;
    queue.take(batch, 256);
    // Two plain events and one with channel facts: five were pushed, two dropped.
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_TRUE(batch.back().open_channel);
    // Reading the count resets it, so a loss is reported once.
    EXPECT_EQ(queue.take_dropped(), 2u);
    EXPECT_EQ(queue.take_dropped(), 0u);
    queue.close();
    queue.push(plain());
    // Drained means closed and empty. The take above emptied the queue, and the push after close()
    // was ignored.
    EXPECT_TRUE(queue.drained());
}

TEST(ConnectionParts, CertificateChangeCheck) {
    const pki::Bytes accepted{1, 1};
    const pki::Bytes other{2, 2};
    // The list holds the same policy and mode twice with different certificates, as a server may
    // list one pair at several endpoints. Either certificate is then acceptable for that pair.
    TrustedServerCertificate trusted{accepted,
                                     {{"urn:p#A", accepted, SecurityMode::Sign}, {"urn:p#A", other, SecurityMode::Sign}},
                                     true};
    // An event with the facts of an OpenSecureChannel response; the lambda below does the same for
    // CreateSession.
    auto open = [](pki::Bytes cert) {
        TapEvent e;
        e.open_channel = OpenChannelFacts{true, std::nullopt, std::move(cert)};
        return e;
    };
    auto created = [](pki::Bytes cert, std::vector<stack::EndpointCertificate> endpoints) {
        TapEvent e;
        e.create_session = CreateSessionFacts{std::move(cert), std::move(endpoints)};
        return e;
    };
    EXPECT_FALSE(certificate_change(open(accepted), trusted));
    // An empty certificate says nothing and is not taken for a change.
    EXPECT_FALSE(certificate_change(open({}), trusted));
    EXPECT_EQ(certificate_change(open(other), trusted), "the OpenSecureChannel response carries another certificate");
    EXPECT_EQ(certificate_change(created(other, {}), trusted), "the CreateSession response carries another certificate");
    EXPECT_FALSE(certificate_change(created(accepted, {{"urn:p#A", other, SecurityMode::Sign}}), trusted))
        << "equals one GetEndpoints entry of the pair";
    // The pair is listed, but {3} equals neither of its two entries, so this is a change. The
    // response's own certificate is empty and does not trigger the first check.
    EXPECT_EQ(certificate_change(created({}, {{"urn:p#A", {3}, SecurityMode::Sign}}), trusted),
              "the CreateSession response lists an endpoint with another certificate than GetEndpoints did");
    EXPECT_FALSE(certificate_change(created({}, {{"urn:p#B", {3}, SecurityMode::Sign}}), trusted))
        << "a pair GetEndpoints did not list";
    // With the flag off, the same event that was reported as a change above passes.
    trusted.check_open_channel = false;
    EXPECT_FALSE(certificate_change(open(other), trusted));
}

TEST(ConnectionParts, EndpointListSkipsWhatTheEngineDoesNotSpeak) {
    ua::pki::SelfSignedRequest request;
    request.common_name = "endpoint list";
    request.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:listed"}};
    auto made = ua::pki::create_self_signed(request);
    ASSERT_TRUE(made);
    // Every endpoint names the same application, so the name and URI in the reply do not depend on
    // which endpoint is used.
    auto endpoint = [](std::string url, std::string policy, ua::wire::MessageSecurityMode mode, std::uint8_t level) {
        ua::wire::EndpointDescription e;
        e.endpoint_url = std::move(url);
        e.security_policy_uri = std::move(policy);
        e.security_mode = mode;
        e.security_level = level;
        e.server.application_uri = "urn:listed";
        e.server.application_name.text = "Listed";
        return e;
    };
    // The first has an unknown policy and the third an invalid mode, so only the second is listed.
    // The third has the highest level, which does not save it.
    std::vector<ua::wire::EndpointDescription> endpoints{
        endpoint("opc.tcp://LOCALHOST:4840", "urn:odd", ua::wire::MessageSecurityMode::None, 0),
        endpoint("opc.tcp://plant-7:4840", stack::policy_uri(SecurityPolicy::None), ua::wire::MessageSecurityMode::None, 0),
        endpoint("opc.tcp://plant-7:4840", stack::policy_uri(SecurityPolicy::Basic256Sha256),
                 ua::wire::MessageSecurityMode::Invalid, 99),
    };
    // Only a skipped endpoint carries a certificate, so the reply can have it from nowhere else.
    endpoints[2].server_certificate = made->certificate.der();
    ua::wire::UserTokenPolicy token;
    token.token_type = ua::wire::UserTokenType::UserName;
    token.security_policy_uri = stack::policy_uri(SecurityPolicy::Basic256);
    // The second token is default-constructed and names no policy of its own.
    endpoints[1].user_identity_tokens = {token, {}};
    const auto reply = stack::endpoints_reply("opc.tcp://localhost:4840", endpoints);
    ASSERT_EQ(reply.endpoints.size(), 1u);
    // Each pair is token type and policy number: UserName is 1 with 3 for Basic256, and the
    // default token is Anonymous, 0, with 255 in place of a policy.
    EXPECT_EQ(reply.endpoints[0].tokens,
              (std::vector<shared::TokenSummary>{{1, 3}, {0, 255}}));
    EXPECT_EQ(reply.application_name, "Listed");
    // LOCALHOST equals the typed host without regard to case, so plant-7 is the first host that
    // differs.
    EXPECT_EQ(reply.advertised_host, "plant-7") << "skipped endpoints count too; letter case does not";
    ASSERT_TRUE(reply.certificate) << "skipped endpoints still provide the certificate";
    EXPECT_EQ(reply.certificate->application_uri, "urn:listed");
    // An empty list gives an empty reply rather than an error.
    const auto empty = stack::endpoints_reply("opc.tcp://x", {});
    EXPECT_TRUE(empty.endpoints.empty() && empty.application_uri.empty() && !empty.certificate);
}

TEST(ConnectionParts, AnotherPortIsAnotherAddress) {
    struct Case {
        const char* typed;
        const char* advertised;
        // What the dialog shows as the server's own address; nullopt when it is the typed one.
        std::optional<std::string> shown;
    };
    // A missing port counts as 4840. When the ports differ, the host is shown with its port, even
    // for the same host; when only the hosts differ, the host stands alone. Letter case and path
    // do not count: "PLC:4840" equals "plc", and "/ua" against "/other" shows nothing. IPv6 hosts
    // keep their brackets.
    const Case cases[] = {
        {"opc.tcp://localhost:14840", "opc.tcp://plc:4840/ua", "plc:4840"},
        {"opc.tcp://localhost:14840", "opc.tcp://localhost:4840", "localhost:4840"},
        {"opc.tcp://[::1]:14840", "opc.tcp://[fe80::7]:4840", "[fe80::7]:4840"},
        {"opc.tcp://localhost:14840", "opc.tcp://plc", "plc:4840"},
        {"opc.tcp://localhost", "opc.tcp://plc:4840", "plc"},
        {"opc.tcp://PLC:4840", "opc.tcp://plc", std::nullopt},
        {"opc.tcp://plc:14840/ua", "opc.tcp://plc:14840/other", std::nullopt},
    };
    for (const auto& c : cases) {
        ua::wire::EndpointDescription endpoint;
        endpoint.endpoint_url = c.advertised;
        // The single endpoint is passed as a span of one element, without building a vector.
        const auto reply = stack::endpoints_reply(c.typed, std::span(&endpoint, 1));
        EXPECT_EQ(reply.advertised_host, c.shown) << c.typed << " " << c.advertised;
    }
}

}  // namespace
}  // namespace opc_engine::engine::conn
