// The user-name login on an endpoint without security, as the server takes it: offered (with the
// token's own Basic256Sha256) only when the configuration lets passwords go over None, then taken
// only encrypted for the server's certificate with the session's nonce; a password in clear is
// refused either way.
#include "identity.hpp"

#include <ua/client/user_identity.hpp>
#include <ua/server/service_set.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
constexpr const char* password = "gr33n-Lantern";

// A server's service set with one session already created, driven by direct calls without a
// socket. The constructor creates the session; `activate` then uses the token and `encrypted` the
// nonce it returned.
struct Login {
    std::shared_ptr<const pki::Identity> identity = ua_test::identity("urn:halvex:test:server");
    server::ServiceSet services;
    server::ChannelContext channel;  // None: no channel security
    wire::CreateSessionResponse created;

    explicit Login(bool user_names_without_security) : services(config(user_names_without_security), "urn:halvex:test:server") {
        channel.channel_id = 1;
        // The same identity whose certificate `encrypted` uses, so the password is encrypted for
        // the key this channel holds.
        channel.identity = identity;
        wire::CreateSessionRequest create;
        create.requested_session_timeout = 60'000;
        // Throws when the server answers with a fault, so no case runs on without a session.
        created = std::get<wire::CreateSessionResponse>(*services.handle(create, channel));
    }
    static server::ServiceConfig config(bool user_names_without_security) {
        server::ServiceConfig c;
        c.users = {{"operator", password, false}};
        c.user_names_without_security = user_names_without_security;
        return c;
    }
    std::vector<wire::UserTokenPolicy> offered() const {
        return services.user_token_policies(sec::PolicyId::None, true);
    }
    // ActivateSession with `token`: Good or the fault's status.
    std::uint32_t activate(const opc_core::ExtensionObject& token) {
        wire::ActivateSessionRequest request;
        // Ties the activation to the session made in the constructor.
        request.request_header.authentication_token = created.authentication_token;
        request.user_identity_token = token;
        const auto answer = services.handle(request, channel);
        // A refusal comes back as a ServiceFault and not as an ActivateSession response, so the
        // status is read from whichever of the two it is.
        if (const auto* fault = std::get_if<wire::ServiceFault>(&*answer)) return fault->response_header.service_result;
        return std::get<wire::ActivateSessionResponse>(*answer).response_header.service_result;
    }
    // The token our client builds for `secret` with the token policy the server would offer.
    opc_core::ExtensionObject encrypted(const std::string& secret) const {
        // The endpoint is written by hand instead of taken from `offered`. That lets a test send
        // an encrypted token to a server that does not offer the user-name policy.
        wire::EndpointDescription endpoint;
        endpoint.user_identity_tokens = {{std::string("username"), wire::UserTokenType::UserName, {}, {},
                                          std::string(sec::policy(sec::PolicyId::Basic256Sha256).uri)}};
        // The nonce goes into what is encrypted, which binds the token to this session.
        client::TokenContext context{&endpoint, "", wire::MessageSecurityMode::None, identity->certificate.der(),
                                     *created.server_nonce};
        auto token = client::make_identity_token(client::UserNameUser{"operator", secret}, context);
        // Fatal assertions need a void function, so a failure is only recorded here and an empty
        // token is returned.
        EXPECT_TRUE(token);
        return token ? token->token : opc_core::ExtensionObject{};
    }
    // Same policy id and user as the encrypted token, but the password's bytes go in as they are
    // and no encryption algorithm is named.
    static opc_core::ExtensionObject in_clear(const std::string& secret) {
        wire::UserNameIdentityToken token;
        token.policy_id = std::string("username");
        token.user_name = std::string("operator");
        token.password = opc_core::ByteString(secret.begin(), secret.end());
        return wire::to_extension(token);
    }
};

TEST(UnsecuredPassword, TheUserNameGoesOverNoneOnlyWhenAllowedAndOnlyEncrypted) {
    struct Case {
        const char* note;
        bool allowed;
        bool encrypted;
        const char* secret;
        std::uint32_t want;
    };
    // The two refusals tell different things: Bad_IdentityTokenInvalid means the token was not
    // acceptable in this form, Bad_UserAccessDenied that it was opened and the password did not
    // match. The wrong-password case thus shows that decryption worked.
    const std::vector<Case> cases{
        {"not allowed, encrypted", false, true, password, status::Bad_IdentityTokenInvalid},
        {"not allowed, in clear", false, false, password, status::Bad_IdentityTokenInvalid},
        {"allowed, encrypted", true, true, password, status::Good},
        {"allowed, encrypted, wrong password", true, true, "not-it", status::Bad_UserAccessDenied},
        {"allowed, in clear", true, false, password, status::Bad_IdentityTokenInvalid},
    };
    for (const auto& c : cases) {
        // A fresh server per case, so no session or nonce carries over from the case before.
        Login login(c.allowed);
        const auto offered = login.offered();
        // The token's own policy has to match as well: a user-name offer that left it out would
        // let clients send the password in clear over None.
        const bool offers_user_name = std::any_of(offered.begin(), offered.end(), [](const wire::UserTokenPolicy& p) {
            return p.token_type == wire::UserTokenType::UserName &&
                   p.security_policy_uri == std::string(sec::policy(sec::PolicyId::Basic256Sha256).uri);
        });
        EXPECT_EQ(offers_user_name, c.allowed) << c.note;
        const auto token = c.encrypted ? login.encrypted(c.secret) : Login::in_clear(c.secret);
        EXPECT_EQ(login.activate(token), c.want) << c.note;
    }
}

}  // namespace
