#include <ua/server/user_tokens.hpp>

#include <ua/wire/identity_tokens.hpp>
#include <ua/sec/crypto.hpp>

#include <openssl/crypto.h>

#include <algorithm>

namespace ua::server {

using namespace ua::wire;

namespace {

const UserTokenPolicy* offered_policy(const TokenCheck& check, const NullableString& id, UserTokenType type) {
    for (const auto& policy : check.offered)
        if (policy.token_type == type && policy.policy_id == id) return &policy;
    return nullptr;
}

// The policy the token's secret is protected with: the token policy's own, else the channel's.
const sec::SecurityPolicy& token_security(const TokenCheck& check, const UserTokenPolicy& policy) {
    if (policy.security_policy_uri && !policy.security_policy_uri->empty())
        if (const auto* own = sec::find_policy(*policy.security_policy_uri)) return *own;
    return check.channel.security ? check.channel.security->policy() : sec::policy(sec::PolicyId::None);
}

bool same_secret(sec::ByteSpan a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Outcome<std::string> check_user_name(const TokenCheck& check, const UserNameIdentityToken& token) {
    const auto* policy = offered_policy(check, token.policy_id, UserTokenType::UserName);
    if (!policy) return failure(status::Bad_IdentityTokenInvalid, "no user name token policy has that id");
    const sec::ByteSpan sent = token.password ? sec::ByteSpan(*token.password) : sec::ByteSpan();
    sec::Bytes secret;
    sec::ByteSpan password = sent;
    const sec::SecurityPolicy& security = token_security(check, *policy);
    if (token.encryption_algorithm && !token.encryption_algorithm->empty()) {
        if (!security.secured() || !check.channel.identity ||
            *token.encryption_algorithm != wire::encryption_algorithm_uri(security.asymmetric_encryption))
            return failure(status::Bad_IdentityTokenInvalid, "the password is encrypted with an algorithm not offered");
        auto plain = sec::rsa_decrypt(check.channel.identity->key.handle(), security.asymmetric_encryption, sent);
        if (!plain) return failure(status::Bad_IdentityTokenInvalid, "the password cannot be decrypted");
        secret = std::move(*plain);
        // Length (UInt32, little-endian) of password and nonce, the password, the server nonce.
        std::size_t length = 0;
        for (std::size_t i = 0; i < 4 && i < secret.size(); ++i) length |= std::size_t{secret[i]} << (8 * i);
        const std::size_t nonce = check.server_nonce.size();
        if (secret.size() < 4 || length + 4 > secret.size() || length < nonce ||
            !std::equal(check.server_nonce.begin(), check.server_nonce.end(), secret.begin() + 4 + (length - nonce))) {
            OPENSSL_cleanse(secret.data(), secret.size());
            return failure(status::Bad_IdentityTokenInvalid, "the encrypted password does not carry this session's nonce");
        }
        password = sec::ByteSpan(secret).subspan(4, length - nonce);
    } else if (!check.channel.security || check.channel.security->mode() != MessageSecurityMode::SignAndEncrypt) {
        // A password in clear is only taken inside an encrypted channel.
        return failure(status::Bad_IdentityTokenInvalid, "the password must be encrypted");
    }
    const std::string name = token.user_name.value_or("");
    bool accepted = false;
    for (const auto& user : check.config.users)
        accepted |= user.user_name == name && same_secret(password, user.password);
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    if (!accepted) return failure(status::Bad_UserAccessDenied, "the user name or password is wrong");
    return name;
}

Outcome<std::string> check_certificate(const TokenCheck& check, const X509IdentityToken& token,
                                       const SignatureData& signature) {
    const auto* policy = offered_policy(check, token.policy_id, UserTokenType::Certificate);
    if (!policy) return failure(status::Bad_IdentityTokenInvalid, "no certificate token policy has that id");
    auto certificate = pki::Certificate::from_der(token.certificate_data ? sec::ByteSpan(*token.certificate_data)
                                                                         : sec::ByteSpan());
    if (!certificate) return failure(status::Bad_IdentityTokenInvalid, "the user certificate cannot be read");
    const auto& known = check.config.user_certificates;
    if (std::find(known.begin(), known.end(), *certificate) == known.end())
        return failure(status::Bad_UserAccessDenied, "the user certificate is not one of the accepted users");
    const sec::SecurityPolicy& own = token_security(check, *policy);
    const sec::SecurityPolicy& signer = own.secured() ? own : sec::policy(sec::PolicyId::Basic256Sha256);
    if (!check.channel.identity) return failure(status::Bad_IdentityTokenInvalid, "the server has no certificate");
    sec::Bytes data = check.channel.identity->certificate.der();
    data.insert(data.end(), check.server_nonce.begin(), check.server_nonce.end());
    const sec::ByteSpan sent = signature.signature ? sec::ByteSpan(*signature.signature) : sec::ByteSpan();
    if (!sec::rsa_verify(certificate->public_key(), signer.asymmetric_signature, data, sent))
        return failure(status::Bad_UserSignatureInvalid, "the user token signature does not verify");
    return certificate->common_name();
}

}  // namespace

Outcome<std::string> check_user_token(const TokenCheck& check, const opc_core::ExtensionObject& token,
                                      const SignatureData& signature) {
    auto message = from_extension(token);
    if (!message) {
        // An absent token is the anonymous user.
        if (token.type_id == opc_core::NodeId{} && std::holds_alternative<opc_core::ExtensionObject::NoBody>(token.body)) {
            if (!check.config.allow_anonymous) return failure(status::Bad_IdentityTokenInvalid, "anonymous logins are off");
            return std::string("anonymous");
        }
        return failure(status::Bad_IdentityTokenInvalid, "the user identity token cannot be read");
    }
    if (const auto* anonymous = std::get_if<AnonymousIdentityToken>(&*message)) {
        if (!offered_policy(check, anonymous->policy_id, UserTokenType::Anonymous))
            return failure(status::Bad_IdentityTokenInvalid, "no anonymous token policy has that id");
        return std::string("anonymous");
    }
    if (const auto* name = std::get_if<UserNameIdentityToken>(&*message)) return check_user_name(check, *name);
    if (const auto* cert = std::get_if<X509IdentityToken>(&*message)) return check_certificate(check, *cert, signature);
    return failure(status::Bad_IdentityTokenInvalid, "the user identity token is of a kind not offered");
}

}  // namespace ua::server
