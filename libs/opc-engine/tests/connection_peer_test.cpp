// The whole connection road against node-opcua's server: every policy and mode reaches Connected
// after the user trusts the server's certificate; a rejected certificate ends the connection and
// the next connect; a restarted server is reconnected to, and one back with another certificate
// fails the connection until the next connect reviews the new certificate.
#include "changed_certificate.hpp"
#include "peer_road.hpp"

#include <opc_engine/stack/endpoints.hpp>

namespace opc_engine_test {
namespace {

using namespace opc_engine;
using namespace opc_engine::engine;

class ConnectionPeer : public PeerRoad {
protected:
    ConnectionProfile profile(SecurityPolicy policy, SecurityMode mode) const {
        ConnectionProfile p;
        p.endpoint_url = url();
        p.policy = policy;
        p.mode = mode;
        p.advanced.reconnect_initial_ms = 200;
        p.advanced.reconnect_max_ms = 800;
        return p;
    }
    // Connected again after the record's state last changed at `since`: the session was lost and
    // re-established.
    bool reconnected(ConnId conn, shared::Clock::time_point since) {
        return wait_for([&](const State& s) {
            const auto* r = s.connection(conn);
            return r->state == ConnState::Connected && r->changed_at > since;
        });
    }
    std::string failure_text(ConnId conn) const {
        const auto r = record(conn);
        return r.error ? r.error->text : std::string("(no error)");
    }
};

TEST_F(ConnectionPeer, EveryPolicyAndModeConnectsOnceTheCertificateIsTrusted) {
    auto server = start_server();
    ConnectionProfile none = profile(SecurityPolicy::None, SecurityMode::None);
    engine_->send(Connect{ConnId{1}, none});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    EXPECT_FALSE(record(ConnId{1}).server_certificate) << "anonymous over None: no review";
    EXPECT_TRUE(wait_for([](const State& s) { return !s.connection(ConnId{1})->namespace_uris.empty(); }));
    EXPECT_EQ(record(ConnId{1}).namespace_uris.front(), "http://opcfoundation.org/UA/");
    EXPECT_GT(record(ConnId{1}).traffic.chunks_seen, 0u) << "the tap feeds the trace";

    std::uint32_t next = 2;
    bool first = true;
    for (auto policy : {SecurityPolicy::Basic128Rsa15, SecurityPolicy::Basic256, SecurityPolicy::Basic256Sha256,
                        SecurityPolicy::Aes128Sha256RsaOaep}) {
        for (auto mode : {SecurityMode::Sign, SecurityMode::SignAndEncrypt}) {
            const ConnId conn{next++};
            SCOPED_TRACE(std::string(stack::policy_name(policy)) + "/" + std::string(stack::mode_name(mode)));
            engine_->send(Connect{conn, profile(policy, mode)});
            if (first) {
                // The first secured connection asks the user; trusting for this run covers the rest.
                ASSERT_TRUE(wait_state(conn, ConnState::AwaitingTrust)) << failure_text(conn);
                ASSERT_TRUE(record(conn).certificate_review);
                engine_->send(TrustCertificate{conn, false});
                first = false;
            }
            ASSERT_TRUE(wait_state(conn, ConnState::Connected)) << failure_text(conn);
            EXPECT_TRUE(record(conn).server_certificate);
            EXPECT_FALSE(record(conn).certificate_review);
            engine_->send(Disconnect{conn});
            EXPECT_TRUE(wait_state(conn, ConnState::Closed, 5));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(pki_root() / "trusted" / "certs")) << "trusted for this run only";
}

TEST_F(ConnectionPeer, ARejectedCertificateEndsThisAndTheNextConnect) {
    auto server = start_server();
    const auto secured = profile(SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt);
    engine_->send(Connect{ConnId{1}, secured});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(RejectCertificate{ConnId{1}});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Failed));
    EXPECT_EQ(record(ConnId{1}).failure->kind, stack::FailureKind::RejectedEarlier);
    EXPECT_EQ(record(ConnId{1}).status, 0x801A0000u);
    EXPECT_FALSE(std::filesystem::is_empty(pki_root() / "rejected" / "certs"));

    engine_->send(Connect{ConnId{2}, secured});
    ASSERT_TRUE(wait_state(ConnId{2}, ConnState::Failed));
    EXPECT_EQ(record(ConnId{2}).failure->kind, stack::FailureKind::RejectedEarlier) << "decided by the store alone";
}

TEST_F(ConnectionPeer, APermanentTrustIsStoredAndSurvivesARestartOfTheServer) {
    auto server = start_server();
    const auto secured = profile(SecurityPolicy::Basic256Sha256, SecurityMode::Sign);
    engine_->send(Connect{ConnId{1}, secured});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(TrustCertificate{ConnId{1}, true});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    EXPECT_FALSE(std::filesystem::is_empty(pki_root() / "trusted" / "certs"));

    const auto first = record(ConnId{1}).changed_at;
    server = restart_server(std::move(server), work_.path());  // the same port and certificate
    ASSERT_TRUE(reconnected(ConnId{1}, first)) << failure_text(ConnId{1});
    EXPECT_FALSE(record(ConnId{1}).error) << "a successful reconnect clears the last error";

    engine_->send(Connect{ConnId{2}, secured});
    ASSERT_TRUE(wait_state(ConnId{2}, ConnState::Connected)) << "trusted on disk: no question";
}

TEST_F(ConnectionPeer, AServerBackWithAnotherCertificateFailsUntilTheNextConnectReviewsIt) {
    hvx_test::TempDir replaced;  // outlives the server that keeps its certificate there
    auto server = start_server();
    const auto secured = profile(SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt);
    engine_->send(Connect{ConnId{1}, secured});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(TrustCertificate{ConnId{1}, true});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    const auto first = record(ConnId{1}).server_certificate->sha256;

    server = restart_server(std::move(server), replaced.path());  // its PKI folder replaced
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Failed)) << failure_text(ConnId{1});
    expect_changed_certificate(record(ConnId{1}), "GetEndpoints lists another certificate than the trusted one");

    engine_->send(Connect{ConnId{1}, secured});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    const auto asked = record(ConnId{1});
    ASSERT_TRUE(asked.certificate_review);
    EXPECT_NE(asked.certificate_review->summary.sha256, first) << "the new certificate is reviewed";
    engine_->send(TrustCertificate{ConnId{1}, false});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    EXPECT_EQ(record(ConnId{1}).server_certificate->sha256, asked.certificate_review->summary.sha256);
}

TEST_F(ConnectionPeer, APermanentTrustTheTrustedFolderRefusesLeavesTheReviewWaiting) {
    auto server = start_server();
    // The trusted folder cannot be made: a file has its name.
    std::filesystem::remove_all(pki_root() / "trusted");
    hvx_test::write_text(pki_root() / "trusted", "not a folder");
    engine_->send(Connect{ConnId{1}, profile(SecurityPolicy::Basic256Sha256, SecurityMode::Sign)});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(TrustCertificate{ConnId{1}, true});
    ASSERT_TRUE(wait_for([](const State& s) {
        const auto* r = s.connection(ConnId{1});
        return r->certificate_review && r->certificate_review->refused;
    }));
    const auto refused = record(ConnId{1});
    EXPECT_EQ(refused.state, ConnState::AwaitingTrust) << "the review still waits for a decision";
    EXPECT_TRUE(refused.certificate_review->refused->starts_with("the certificate was not saved to the trusted folder: "))
        << *refused.certificate_review->refused;

    engine_->send(TrustCertificate{ConnId{1}, false});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
}

TEST_F(ConnectionPeer, TheSubscriptionsOfASessionEndedByACertificateChangeSaySo) {
    hvx_test::TempDir replaced;
    auto server = start_server();
    engine_->send(Connect{ConnId{1}, profile(SecurityPolicy::Basic256Sha256, SecurityMode::Sign)});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(TrustCertificate{ConnId{1}, false});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    const SubId sub{1};
    const opc_core::NodeId current_time{0, std::uint32_t{2258}};  // Server_ServerStatus_CurrentTime
    engine_->send(CreateSubscription{ConnId{1}, sub, 100.0, {{ItemHandle{1}, current_time, std::nullopt, 100, 1}},
                                     std::nullopt, std::nullopt});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* r = s.connection(ConnId{1})->subs.subscription(sub);
        return r && r->state == shared::RecordState::Active && r->items.size() == 1 && r->items[0].update_count > 0;
    }));

    server = restart_server(std::move(server), replaced.path());
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Failed)) << failure_text(ConnId{1});
    // The session is gone: its subscription must not look live.
    const auto ended = *record(ConnId{1}).subs.subscription(sub);
    EXPECT_EQ(ended.state, shared::RecordState::Failed);
    EXPECT_FALSE(ended.server_id);
    EXPECT_EQ(ended.items[0].state, shared::RecordState::Failed);
    EXPECT_TRUE(wait_for([&](const State& s) {
        return std::ranges::any_of(s.errors, [&](const auto& e) {
            return e.text == "the subscription " + opc_engine::text(sub) +
                                 " ended with its session: the server changed its certificate";
        });
    }));
}

TEST_F(ConnectionPeer, GetEndpointsListsTheServersEndpoints) {
    auto server = start_server();
    const RequestId request = engine_->next_request_id();
    engine_->send(GetEndpoints{request, profile(SecurityPolicy::None, SecurityMode::None).endpoint_url});
    ASSERT_TRUE(wait_for([&](const State& s) { return s.results.contains(request); }));
    const auto entry = engine_->shared()->take_result(request);
    const auto* reply = std::get_if<shared::EndpointsReply>(&entry->outcome);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->endpoints.size(), 9u) << "None and four policies with Sign and SignAndEncrypt";
    ASSERT_TRUE(reply->certificate);
    EXPECT_FALSE(reply->application_uri.empty());

    server.reset();
    const RequestId refused = engine_->next_request_id();
    engine_->send(GetEndpoints{refused, profile(SecurityPolicy::None, SecurityMode::None).endpoint_url});
    ASSERT_TRUE(wait_for([&](const State& s) { return s.results.contains(refused); }));
    EXPECT_TRUE(std::holds_alternative<shared::EndpointsFailed>(engine_->shared()->take_result(refused)->outcome));
}

TEST_F(ConnectionPeer, APasswordOverANoneChannelTravelsEncryptedOnly) {
    auto server = start_server();
    auto login = profile(SecurityPolicy::None, SecurityMode::None);
    login.identity.value = UserIdentity::UserName{"operator", "gr33n-Lantern"};
    engine_->send(Connect{ConnId{1}, login});
    // The password is encrypted with the server's certificate, so the user is asked about it first.
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(TrustCertificate{ConnId{1}, false});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    const std::string password = "gr33n-Lantern";
    for (const auto& entry : record(ConnId{1}).traffic.trace)
        EXPECT_EQ(std::search(entry.bytes.begin(), entry.bytes.end(), password.begin(), password.end()), entry.bytes.end())
            << "the password appears in a chunk";
}

TEST_F(ConnectionPeer, ATestConnectionRemembersAPermanentTrustWithoutWritingIt) {
    auto server = start_server();
    engine_->send(TestConnect{ConnId{1}, profile(SecurityPolicy::Aes128Sha256RsaOaep, SecurityMode::SignAndEncrypt)});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::AwaitingTrust)) << failure_text(ConnId{1});
    engine_->send(TrustCertificate{ConnId{1}, true});
    engine_->send(TrustCertificate{ConnId{1}, true});  // the second finds no decision pending
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Connected)) << failure_text(ConnId{1});
    EXPECT_FALSE(std::filesystem::exists(pki_root() / "trusted" / "certs") &&
                 !std::filesystem::is_empty(pki_root() / "trusted" / "certs"));
    const auto sha1 = record(ConnId{1}).server_certificate->sha1;
    std::string key = sha1;
    std::erase(key, ':');
    EXPECT_TRUE(wait_for([&](const State& s) {
        return std::ranges::any_of(s.errors, [](const auto& e) { return e.text == "the connection is not waiting for a trust decision"; });
    }));
    engine_->send(PersistTestTrust{key});
    EXPECT_TRUE(wait_for([&](const State&) {
        return std::filesystem::exists(pki_root() / "trusted" / "certs") &&
               !std::filesystem::is_empty(pki_root() / "trusted" / "certs");
    }, 10));
}

TEST_F(ConnectionPeer, AnUnreachableServerFailsWithAnExplainedKind) {
    engine_->send(Connect{ConnId{1}, profile(SecurityPolicy::None, SecurityMode::None)});
    ASSERT_TRUE(wait_state(ConnId{1}, ConnState::Failed));
    const auto r = record(ConnId{1});
    ASSERT_TRUE(r.failure);
    EXPECT_FALSE(stack::explain_status(*r.failure).empty());
}

}  // namespace
}  // namespace opc_engine_test
