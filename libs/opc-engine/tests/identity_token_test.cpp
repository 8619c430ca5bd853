// What the session set-up does with the user identity before anything goes to the server: the
// pairing of policy and mode, which server certificate is reviewed, and the refusal of a password
// that would be readable on the wire.
#include <opc_engine/stack/endpoints.hpp>
#include <opc_engine/stack/identity.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace opc_engine::stack {
namespace {

using ua::wire::EndpointDescription;
using ua::wire::MessageSecurityMode;
using ua::wire::UserTokenType;

// Exercises the checks made on a chosen endpoint and a login before a session is opened, without
// any server. Endpoint descriptions are built in memory and given to server_certificate_needed,
// which answers in three ways: an error that stops the attempt, success without a certificate, or
// success with the one to review. Separate tests cover the pairing of policy and mode, and the
// reading of a user certificate from disk, which runs as a coroutine on a local io_context.
EndpointDescription endpoint(SecurityPolicy policy, MessageSecurityMode mode, std::vector<std::uint8_t> certificate,
                             std::uint8_t level = 0, std::string application = "urn:server") {
    EndpointDescription e;
    e.endpoint_url = "opc.tcp://server:4840";
    e.security_policy_uri = policy_uri(policy);
    e.security_mode = mode;
    // An empty argument leaves the optional field unset, so the endpoint offers no certificate at
    // all rather than one of zero bytes.
    if (!certificate.empty()) e.server_certificate = std::move(certificate);
    e.security_level = level;
    e.server.application_uri = std::move(application);
    return e;
}

// Keeps an absent policy and an empty one apart, as both can come from a server. The cases below
// treat either as the policy of the endpoint itself. Tokens are appended, so the order of calls is
// the order in which they are considered.
void add_user_token(EndpointDescription& e, std::optional<std::string> policy) {
    ua::wire::UserTokenPolicy token;
    token.token_type = UserTokenType::UserName;
    token.security_policy_uri = std::move(policy);
    e.user_identity_tokens.push_back(token);
}

TEST(IdentityPreparation, PolicyAndModeGoTogether) {
    EXPECT_TRUE(check_policy_and_mode(SecurityPolicy::None, SecurityMode::None));
    EXPECT_TRUE(check_policy_and_mode(SecurityPolicy::Basic256, SecurityMode::Sign));
    EXPECT_TRUE(check_policy_and_mode(SecurityPolicy::Aes256Sha256RsaPss, SecurityMode::SignAndEncrypt));
    // Each pair breaks the rule from one side: a real policy without protection, and protection
    // without a policy.
    for (auto [policy, mode] : {std::pair{SecurityPolicy::Basic256Sha256, SecurityMode::None},
                                std::pair{SecurityPolicy::None, SecurityMode::Sign}}) {
        auto checked = check_policy_and_mode(policy, mode);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().status, ua::status::Bad_SecurityPolicyRejected);
        // The error carries a status but no kind, unlike the refusals in the later tests, which
        // set theirs at once.
        EXPECT_FALSE(checked.error().kind) << "the connection task classifies it";
    }
}

// The password rule and the certificate need, per policy of the channel and of the token.
TEST(IdentityPreparation, TokenPreparationPerPolicy) {
    // Never parsed as a certificate in these cases, only carried through and compared, so any
    // bytes that are not empty will do.
    const std::vector<std::uint8_t> cert{1, 2, 3};
    const std::string none = policy_uri(SecurityPolicy::None);
    const std::string sha256 = policy_uri(SecurityPolicy::Basic256Sha256);
    // A row expects either a refusal or an answer to whether a certificate is needed; when refused
    // is set, needed is not looked at.
    struct Case {
        const char* name;
        SecurityPolicy policy;
        MessageSecurityMode mode;
        std::vector<std::optional<std::string>> tokens;  // UserName token policies, in order
        IdentityKind identity;
        std::optional<FailureKind> refused;
        bool needed;
    };
    // The first UserName token decides. With {sha256, none} over None the password can be
    // encrypted and a certificate is needed, while an empty first policy is refused even though
    // sha256 comes second. An empty policy follows the channel: over None it means None and is
    // refused, over Basic256Sha256 with Sign it means that policy and passes. An explicit None
    // passes only under SignAndEncrypt, where the channel itself hides the password.
    const Case cases[] = {
        {"anonymous over None needs nothing", SecurityPolicy::None, MessageSecurityMode::None, {}, IdentityKind::Anonymous, {}, false},
        {"anonymous secured reviews", SecurityPolicy::Basic256Sha256, MessageSecurityMode::Sign, {}, IdentityKind::Anonymous, {}, true},
        {"first user token secured", SecurityPolicy::None, MessageSecurityMode::None, {sha256, none}, IdentityKind::UserName, {}, true},
        {"first user token empty", SecurityPolicy::None, MessageSecurityMode::None, {std::string(), sha256}, IdentityKind::UserName,
         FailureKind::PasswordWouldTravelUnencrypted, false},
        {"first user token absent", SecurityPolicy::None, MessageSecurityMode::None, {std::nullopt}, IdentityKind::UserName,
         FailureKind::PasswordWouldTravelUnencrypted, false},
        {"user token None over None", SecurityPolicy::None, MessageSecurityMode::None, {none}, IdentityKind::UserName,
         FailureKind::PasswordWouldTravelUnencrypted, false},
        // A signed channel does not hide the password; a token policy None would send it readable.
        {"user token None over Sign", SecurityPolicy::Basic256Sha256, MessageSecurityMode::Sign, {none}, IdentityKind::UserName,
         FailureKind::PasswordWouldTravelUnencrypted, false},
        {"user token empty over Sign: the channel's policy encrypts", SecurityPolicy::Basic256Sha256, MessageSecurityMode::Sign,
         {std::string()}, IdentityKind::UserName, {}, true},
        {"user token None over SignAndEncrypt", SecurityPolicy::Basic256Sha256, MessageSecurityMode::SignAndEncrypt, {none},
         IdentityKind::UserName, {}, true},
        {"no user token policy: the stack builds no token", SecurityPolicy::None, MessageSecurityMode::None, {},
         IdentityKind::UserName, {}, true},
        {"certificate login over None reviews", SecurityPolicy::None, MessageSecurityMode::None, {}, IdentityKind::Certificate, {}, true},
    };
    for (const auto& c : cases) {
        auto chosen = endpoint(c.policy, c.mode, cert);
        for (const auto& token : c.tokens) add_user_token(chosen, token);
        // The chosen endpoint is the only one in the list, so a certificate found here can only be
        // its own. Borrowing has its own test.
        const std::vector<EndpointDescription> all{chosen};
        auto need = server_certificate_needed(all, chosen, c.policy != SecurityPolicy::None, c.identity);
        if (c.refused) {
            ASSERT_FALSE(need) << c.name;
            // The kind is checked before it is dereferenced below, since an error may come without
            // one.
            ASSERT_TRUE(need.error().kind) << c.name;
            EXPECT_EQ(need.error().kind->kind, *c.refused) << c.name;
            EXPECT_EQ(need.error().text,
                      "the password would be sent unencrypted: SecurityPolicy None and a user token policy None");
            EXPECT_EQ(need.error().status, ua::status::Bad_SecurityPolicyRejected);
            // A refused row holds an error and no value, so the checks below must not read it.
            continue;
        }
        ASSERT_TRUE(need) << c.name << ": " << need.error().text;
        // Two layers are tested: the outer one says the attempt may go on, the inner one whether
        // there is a certificate to review.
        EXPECT_EQ(need->has_value(), c.needed) << c.name;
        if (*need) {
            EXPECT_EQ((*need)->certificate, cert) << c.name;
        }
    }
}

TEST(IdentityPreparation, CertificateIsBorrowedFromTheSameServerOnlyOverNone) {
    // Has no certificate of its own, yet its token policy needs one to encrypt the password, which
    // is the situation that calls for borrowing.
    auto chosen = endpoint(SecurityPolicy::None, MessageSecurityMode::None, {});
    add_user_token(chosen, policy_uri(SecurityPolicy::Basic256Sha256));
    // The last entry has by far the highest level, 200, but belongs to another application, so it
    // must lose to the two at level 3. Of those, the later one wins and gives certificate {2}.
    const std::vector<EndpointDescription> all{
        chosen,
        endpoint(SecurityPolicy::Basic256Sha256, MessageSecurityMode::Sign, {1}, 3),
        endpoint(SecurityPolicy::Basic256, MessageSecurityMode::SignAndEncrypt, {2}, 3),
        endpoint(SecurityPolicy::Basic256Sha256, MessageSecurityMode::SignAndEncrypt, {9}, 200, "urn:another"),
    };
    auto need = server_certificate_needed(all, chosen, false, IdentityKind::UserName);
    ASSERT_TRUE(need && *need);
    EXPECT_EQ((*need)->certificate, std::vector<std::uint8_t>{2}) << "equal levels: the later one";
    // The policy reported is that of the endpoint that lent the certificate, not the None of the
    // chosen one.
    EXPECT_EQ((*need)->policy, SecurityPolicy::Basic256);
    // The list is wider than the choice: it leaves out the chosen endpoint, which has no
    // certificate, but includes the other application's, giving 4 - 1 = 3.
    EXPECT_EQ((*need)->endpoints.size(), 3u) << "every endpoint with a certificate and a valid mode";

    // Another application name turns the same need into a failure: the one certificate on offer
    // belongs to "urn:another", and borrowing it would encrypt the password for a different
    // server.
    auto lone = endpoint(SecurityPolicy::None, MessageSecurityMode::None, {}, 0, "urn:alone");
    add_user_token(lone, policy_uri(SecurityPolicy::Basic256Sha256));
    auto none = server_certificate_needed(std::vector{lone, all[3]}, lone, false, IdentityKind::UserName);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind->kind, FailureKind::NoServerCertificateForPassword);

    // The second endpoint shares the application name and has certificate {1}, so over None it
    // could lend it. On a secured channel it may not, and the refusal uses the same kind even for
    // an anonymous login.
    auto secured = endpoint(SecurityPolicy::Basic256Sha256, MessageSecurityMode::Sign, {});
    auto refused = server_certificate_needed(std::vector{secured, all[1]}, secured, true, IdentityKind::Anonymous);
    ASSERT_FALSE(refused) << "a secured endpoint without its own certificate borrows none";
    EXPECT_EQ(refused.error().kind->kind, FailureKind::NoServerCertificateForPassword);
}

TEST(IdentityPreparation, CertificateLoginWithAnUnreadableCertificateFailsBeforeTheKey) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("opc-identity-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the coroutine opens it.
    std::ofstream(dir / "user.crt") << "not read";
    asio::io_context io;
    std::optional<SetupResult<ua::client::UserIdentity>> result;
    // The key file is never created. Had the key been read first, the error would speak of
    // missing.pem, and the check on the text's beginning would fail.
    UserIdentity login{UserIdentity::Certificate{(dir / "user.crt").string(), (dir / "missing.pem").string(), ""}};
    asio::co_spawn(io, prepare_identity(login), [&](std::exception_ptr, SetupResult<ua::client::UserIdentity> r) {
        result = std::move(r);
    });
    // Returns once the coroutine has finished and its handler has stored the result, so no other
    // waiting is needed.
    io.run();
    // Removed before the assertions, because a failing ASSERT leaves the function and would leave
    // the directory behind.
    std::filesystem::remove_all(dir);
    // Asks for both: that the handler ran at all, and that what it delivered is an error.
    ASSERT_TRUE(result && !*result);
    EXPECT_EQ(result->error().kind->kind, FailureKind::UserCertificateUnusable);
    EXPECT_EQ(result->error().status, ua::status::Bad_IdentityTokenInvalid);
    EXPECT_TRUE(result->error().text.starts_with((dir / "user.crt").string() + ": ")) << result->error().text;
}

}  // namespace
}  // namespace opc_engine::stack
