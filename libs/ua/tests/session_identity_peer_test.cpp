// User identities against node-opcua's server: the user name's password encrypted with each token
// policy's algorithm (and never in any chunk we send), refused without a token policy or where it
// would go in clear, wrong passwords refused by the server, user certificates, and anonymous
// sessions on secured channels with the session signatures checked both ways.
#include "session_peer.hpp"

#include <ua/sec/policy.hpp>

namespace {

using namespace ua;
using namespace ua::client;
using Mode = wire::MessageSecurityMode;

// Fixture that runs a client session against a server process and keeps what the session reported.
// A test calls fetch, picks or edits an endpoint, hands it to connect, and then reads the returned
// notices and the chunks gathered in sent_.
class SessionIdentity : public ua_test::SessionPeer {
protected:
    void SetUp() override {
        SessionPeer::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before a server is started.
        if (IsSkipped()) return;
        server_ = start_server();
    }

    // Opens a session with `user` on `e`; the notices up to Connected or GaveUp, then closes it.
    std::vector<SessionNotice> connect(wire::EndpointDescription e, UserIdentity user) {
        std::vector<SessionNotice> seen;
        // The lambda captures seen, e and user by reference, so the coroutine has to finish inside
        // run_for, before connect returns.
        ua_test::run_for(io_, 60, [&]() -> asio::awaitable<void> {
            auto o = options(std::move(e), std::move(user));
            // Without retries a refused attempt ends in GaveUp, and the tests that expect exactly
            // one activation do not see repeats.
            o.retry_limit = 0;
            auto session = Session::create(io_.get_executor(), std::move(o));
            session->start();
            for (;;) {
                auto notice = co_await session->next_notice();
                if (!notice) break;
                // Stored before the check that leaves the loop, so the deciding notice is the last
                // one in the list; the tests rely on that through back().
                seen.push_back(*notice);
                if (notice->kind == NoticeKind::Connected || notice->kind == NoticeKind::GaveUp) break;
            }
            // Runs after GaveUp as well as after Connected.
            co_await session->disconnect();
        });
        return seen;
    }

    void fetch() {
        ua_test::run_for(io_, 30, [&]() -> asio::awaitable<void> { co_await fetch_endpoints(io_); });
    }

    // The None endpoint with only those user-name policies whose security policy ends with `name`.
    wire::EndpointDescription none_with_user_name_policy(std::string_view name) const {
        auto e = endpoint("None", Mode::None);
        // Policies for other token types stay. The # ties the match to the whole policy name: for
        // Basic256, a URI ending in #Basic256Sha256 is removed. A missing URI counts as empty and
        // never matches, so that policy goes too.
        std::erase_if(e.user_identity_tokens, [&](const wire::UserTokenPolicy& p) {
            return p.token_type == wire::UserTokenType::UserName &&
                   !p.security_policy_uri.value_or("").ends_with("#" + std::string(name));
        });
        return e;
    }

    // Only the last notice counts, and an empty list means not connected.
    static bool connected(const std::vector<SessionNotice>& seen) {
        return !seen.empty() && seen.back().kind == NoticeKind::Connected;
    }
    static std::string last_text(const std::vector<SessionNotice>& seen) { return seen.empty() ? "" : seen.back().text; }

    asio::io_context io_;
    std::unique_ptr<ua_test::PeerProcess> server_;
};

// The channel is None throughout, so nothing but the token policy protects the password, and
// leaving one user-name policy at a time forces its algorithm.
TEST_F(SessionIdentity, PasswordTravelsEncryptedWithEachTokenPolicysAlgorithm) {
    fetch();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Basic128Rsa15", "http://www.w3.org/2001/04/xmlenc#rsa-1_5"},
        {"Basic256", "http://www.w3.org/2001/04/xmlenc#rsa-oaep"},
        {"Basic256Sha256", "http://www.w3.org/2001/04/xmlenc#rsa-oaep"},
        {"Aes128_Sha256_RsaOaep", "http://www.w3.org/2001/04/xmlenc#rsa-oaep"},
    };
    for (const auto& [policy, algorithm] : cases) {
        // The tap keeps adding chunks, so without this the count of activations would include
        // those of earlier cases.
        sent_.chunks->clear();
        const auto seen = connect(none_with_user_name_policy(policy), UserNameUser{"operator", ua_test::peer_password});
        EXPECT_TRUE(connected(seen)) << policy << ": " << last_text(seen);
        EXPECT_FALSE(sent_.contain(ua_test::peer_password)) << policy;
        const auto activations = sent_.messages<wire::ActivateSessionRequest>();
        ASSERT_EQ(activations.size(), 1u) << policy;
        auto token = wire::from_extension_as<wire::UserNameIdentityToken>(activations[0].user_identity_token);
        ASSERT_TRUE(token) << policy;
        EXPECT_EQ(token->user_name, "operator");
        EXPECT_EQ(token->encryption_algorithm, algorithm) << policy;
        // 2048 bits are 256 bytes. A null password becomes an empty one and fails the comparison
        // with size 0.
        EXPECT_EQ(token->password.value_or(opc_core::ByteString{}).size(), 256u) << policy;  // one RSA-2048 block
    }
}

// The user token policies are left as the server offers them, so the client makes the choice that
// the algorithm below shows.
TEST_F(SessionIdentity, PasswordOnASecuredChannelIsEncryptedWithTheChannelsPolicy) {
    fetch();
    const auto seen = connect(endpoint("Basic256Sha256", Mode::SignAndEncrypt), UserNameUser{"operator", ua_test::peer_password});
    EXPECT_TRUE(connected(seen)) << last_text(seen);
    // The tap shows our chunks before encryption: the token itself must not hold the password.
    EXPECT_FALSE(sent_.contain(ua_test::peer_password));
    const auto activations = sent_.messages<wire::ActivateSessionRequest>();
    ASSERT_EQ(activations.size(), 1u);
    auto token = wire::from_extension_as<wire::UserNameIdentityToken>(activations[0].user_identity_token);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->encryption_algorithm, "http://www.w3.org/2001/04/xmlenc#rsa-oaep");
}

TEST_F(SessionIdentity, UserNameIsRefusedWithoutAPolicyOrInClear) {
    fetch();
    struct Case {
        std::string name;
        wire::EndpointDescription endpoint;
        std::uint32_t status;
    };
    // Both endpoints are edited copies on the client side; the server still offers its own
    // policies, so the refusal has to come from the client.
    auto clear = none_with_user_name_policy("Basic256Sha256");
    for (auto& p : clear.user_identity_tokens)
        if (p.token_type == wire::UserTokenType::UserName) p.security_policy_uri = std::string(wire::none_policy_uri);
    auto without = endpoint("None", Mode::None);
    // Removes the user-name policies and leaves the rest, so the endpoint still has tokens to
    // offer, but none for this kind of user.
    std::erase_if(without.user_identity_tokens,
                  [](const wire::UserTokenPolicy& p) { return p.token_type == wire::UserTokenType::UserName; });
    const std::vector<Case> cases{{"clear over None", clear, status::Bad_SecurityModeInsufficient},
                                  {"no policy", without, status::Bad_IdentityTokenInvalid}};
    for (const auto& c : cases) {
        sent_.chunks->clear();
        const auto seen = connect(c.endpoint, UserNameUser{"operator", ua_test::peer_password});
        ASSERT_FALSE(seen.empty()) << c.name;
        EXPECT_EQ(seen.back().kind, NoticeKind::GaveUp) << c.name;
        EXPECT_EQ(seen.back().status, c.status) << c.name << ": " << seen.back().text;
        // No activation may go out at all: the refusal must come before the token is sent, not as
        // the server's answer to it.
        EXPECT_TRUE(sent_.messages<wire::ActivateSessionRequest>().empty()) << c.name;
        EXPECT_FALSE(sent_.contain(ua_test::peer_password)) << c.name;
    }
}

// Here the client has a usable policy and sends the token, so the refusal is the server's own,
// unlike in the test above.
TEST_F(SessionIdentity, WrongPasswordIsRefusedByTheServer) {
    fetch();
    const auto seen = connect(endpoint("None", Mode::None), UserNameUser{"operator", "not-the-password"});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, NoticeKind::GaveUp);
    EXPECT_TRUE(seen.back().status == 0x801F0000u || seen.back().status == status::Bad_IdentityTokenRejected)
        << seen.back().text;  // Bad_UserAccessDenied or Bad_IdentityTokenRejected
}

TEST_F(SessionIdentity, UserCertificateAndAnonymousOnEverySecuredMode) {
    fetch();
    const auto user = ua_test::identity("urn:halvex:test:user");
    ASSERT_TRUE(user);
    struct Case {
        std::string policy;
        Mode mode;
        UserIdentity identity;
    };
    // Mixes both kinds of user with None, Sign and SignAndEncrypt. The certificate over None
    // matters because the user signature is then needed without any channel security.
    const std::vector<Case> cases{
        {"None", Mode::None, CertificateUser{user}},
        {"Basic256Sha256", Mode::Sign, CertificateUser{user}},
        {"Basic256Sha256", Mode::SignAndEncrypt, AnonymousUser{}},
        {"Aes128_Sha256_RsaOaep", Mode::Sign, AnonymousUser{}},
        {"Basic256", Mode::SignAndEncrypt, CertificateUser{user}},
    };
    for (const auto& c : cases) {
        sent_.chunks->clear();
        const auto seen = connect(endpoint(c.policy, c.mode), c.identity);
        EXPECT_TRUE(connected(seen)) << c.policy << "/" << static_cast<int>(c.mode) << ": " << last_text(seen);
        // An anonymous user has no key to sign with, so only certificate users are checked for a
        // token signature.
        if (std::holds_alternative<CertificateUser>(c.identity)) {
            const auto activations = sent_.messages<wire::ActivateSessionRequest>();
            ASSERT_EQ(activations.size(), 1u);
            // A missing signature is turned into an empty one, so both fail here.
            EXPECT_FALSE(activations[0].user_token_signature.signature.value_or(opc_core::ByteString{}).empty());
        }
    }
}

}  // namespace
