/*
 * Turns a user's credentials into the identity token sent to the server, together with a signature
 * where the token kind needs one. The kind of user selects a token policy of the endpoint, and the
 * security policy that goes with it decides how the secret is protected. A password is encrypted
 * to the server's certificate, or sent plain when that policy is unsecured and the channel itself
 * encrypts; a certificate user signs instead. Nothing is kept between calls, and every failure
 * comes back as an error without a token.
 */
#include <ua/client/user_identity.hpp>

#include <ua/sec/crypto.hpp>
#include <ua/sec/policy.hpp>
#include <ua/wire/frame.hpp>

#include <fmt/format.h>

#include <openssl/crypto.h>

#include <algorithm>

namespace ua::client {

using wire::UserTokenType;

namespace {

// The first policy of the type in the endpoint's order wins, even if a later one has a stronger
// security policy. The pointer leads into `endpoint`, which must outlive its use; null means no
// match.
const wire::UserTokenPolicy* find_token_policy(const wire::EndpointDescription& endpoint, UserTokenType type) {
    for (const auto& policy : endpoint.user_identity_tokens)
        if (policy.token_type == type) return &policy;
    return nullptr;
}

std::string_view type_name(UserTokenType type) {
    switch (type) {
    case UserTokenType::Anonymous: return "Anonymous";
    case UserTokenType::UserName: return "UserName";
    case UserTokenType::Certificate: return "Certificate";
    case UserTokenType::IssuedToken: return "IssuedToken";
    }
    // Reached for a value outside the enumerators above; the name only goes into error text.
    return "unknown";
}

// The security policy that protects the token: the token policy's own, else the channel's.
Outcome<const sec::SecurityPolicy*> token_security(const wire::UserTokenPolicy& token_policy,
                                                   std::string_view channel_policy_uri) {
    // An absent URI and an empty one count the same, and both fall through to the channel's. If
    // that is empty too, the result is the None policy, which is not secured.
    std::string_view uri = token_policy.security_policy_uri ? std::string_view(*token_policy.security_policy_uri) : "";
    if (uri.empty()) uri = channel_policy_uri;
    if (uri.empty()) return &sec::policy(sec::PolicyId::None);
    const auto* found = sec::find_policy(uri);
    if (!found)
        return failure(status::Bad_SecurityPolicyRejected, fmt::format("the user token policy {} is not supported", uri));
    return found;
}

Outcome<IdentityToken> user_name_token(const UserNameUser& user, const wire::UserTokenPolicy& token_policy,
                                       const TokenContext& context) {
    auto security = token_security(token_policy, context.channel_policy_uri);
    if (!security) return std::unexpected(security.error());
    wire::UserNameIdentityToken token;
    token.policy_id = token_policy.policy_id;
    token.user_name = user.user_name;
    if (!(*security)->secured()) {
        // Sign is refused as well as None, since signing alone leaves the password readable on the
        // wire.
        if (context.channel_mode != wire::MessageSecurityMode::SignAndEncrypt)
            return failure(status::Bad_SecurityModeInsufficient,
                           "the server would take the password unencrypted over a channel that does not encrypt");
        // `encryption_algorithm` stays unset on this path, as the password bytes go out as they
        // are.
        token.password = opc_core::ByteString(user.password.begin(), user.password.end());
        return IdentityToken{wire::to_extension(token), {}};
    }
    auto certificate = pki::Certificate::from_der(context.server_certificate);
    if (!certificate) return std::unexpected(certificate.error());
    // The secret: its length (password and nonce) as UInt32, the password, the server nonce.
    const std::size_t length = user.password.size() + context.server_nonce.size();
    // With a 6-byte password and a 32-byte nonce, `length` is 38 and the secret takes 42 bytes,
    // starting 26 00 00 00 in hex: the length is little-endian and does not count its own four
    // bytes.
    sec::Bytes secret(4 + length);
    for (std::size_t i = 0; i < 4; ++i) secret[i] = static_cast<std::uint8_t>(length >> (8 * i));
    const auto after_password = std::copy(user.password.begin(), user.password.end(), secret.begin() + 4);
    std::copy(context.server_nonce.begin(), context.server_nonce.end(), after_password);
    auto encrypted = sec::rsa_encrypt(certificate->public_key(), (*security)->asymmetric_encryption, secret);
    // Wiped before the result is checked, so the plain password does not linger in this buffer
    // when encryption fails either.
    OPENSSL_cleanse(secret.data(), secret.size());
    if (!encrypted) return std::unexpected(encrypted.error());
    token.password = std::move(*encrypted);
    token.encryption_algorithm = std::string(wire::encryption_algorithm_uri((*security)->asymmetric_encryption));
    return IdentityToken{wire::to_extension(token), {}};
}

Outcome<IdentityToken> certificate_token(const CertificateUser& user, const wire::UserTokenPolicy& token_policy,
                                         const TokenContext& context) {
    if (!user.identity) return failure(status::Bad_IdentityTokenInvalid, "a certificate user needs a certificate and key");
    auto security = token_security(token_policy, context.channel_policy_uri);
    if (!security) return std::unexpected(security.error());
    // Over a None channel without a policy of its own the token is signed as Basic256Sha256 signs.
    const sec::SecurityPolicy* signer =
        (*security)->secured() ? *security : &sec::policy(sec::PolicyId::Basic256Sha256);
    // The signed bytes are the server certificate followed directly by the nonce; the server
    // checks the signature over the same sequence, so the order must stay.
    sec::Bytes data(context.server_certificate.begin(), context.server_certificate.end());
    data.insert(data.end(), context.server_nonce.begin(), context.server_nonce.end());
    auto signature = sec::rsa_sign(user.identity->key.handle(), signer->asymmetric_signature, data);
    if (!signature) return std::unexpected(signature.error());
    wire::X509IdentityToken token;
    token.policy_id = token_policy.policy_id;
    token.certificate_data = user.identity->certificate.der();
    IdentityToken out{wire::to_extension(token), {}};
    out.signature.algorithm = std::string(wire::signature_algorithm_uri(signer->asymmetric_signature));
    out.signature.signature = std::move(*signature);
    return out;
}

}  // namespace

Outcome<IdentityToken> make_identity_token(const UserIdentity& user, const TokenContext& context) {
    if (!context.endpoint) return failure(status::Bad_IdentityTokenInvalid, "there is no endpoint to take a token policy from");
    // Whatever is neither of the first two is looked up as Certificate, so a further kind of user
    // needs a branch here and one in the dispatch below, which otherwise ends in an anonymous
    // token.
    const UserTokenType type = std::holds_alternative<AnonymousUser>(user)  ? UserTokenType::Anonymous
                               : std::holds_alternative<UserNameUser>(user) ? UserTokenType::UserName
                                                                            : UserTokenType::Certificate;
    const auto* token_policy = find_token_policy(*context.endpoint, type);
    if (!token_policy)
        return failure(status::Bad_IdentityTokenInvalid,
                       fmt::format("the endpoint has no {} user token policy", type_name(type)));
    if (const auto* name = std::get_if<UserNameUser>(&user)) return user_name_token(*name, *token_policy, context);
    if (const auto* cert = std::get_if<CertificateUser>(&user)) return certificate_token(*cert, *token_policy, context);
    // An anonymous token carries only the policy id, so no security policy is resolved and the
    // signature stays empty.
    wire::AnonymousIdentityToken token;
    token.policy_id = token_policy->policy_id;
    return IdentityToken{wire::to_extension(token), {}};
}

}  // namespace ua::client
