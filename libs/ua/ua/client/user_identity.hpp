// The user identity of a session and the token ActivateSession carries for it (OPC 10000-4
// §5.6.3, §7.36): anonymous, a user name with its password encrypted for the server, or a user
// certificate with a signature by its key. Every token names the endpoint's token policy of its
// kind; without one no token is built.
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/wire/identity_tokens.hpp>
#include <ua/wire/services.hpp>

#include <memory>
#include <string>
#include <variant>

namespace ua::client {

struct AnonymousUser {};

struct UserNameUser {
    std::string user_name;
    std::string password;
};

struct CertificateUser {
    std::shared_ptr<const pki::Identity> identity;
};

using UserIdentity = std::variant<AnonymousUser, UserNameUser, CertificateUser>;

// What the token is built for: the endpoint (its token policies and certificate), the channel's
// policy and mode, and the server nonce of the last CreateSession or ActivateSession answer.
struct TokenContext {
    const wire::EndpointDescription* endpoint = nullptr;
    std::string_view channel_policy_uri;  // empty or the None URI for None
    wire::MessageSecurityMode channel_mode = wire::MessageSecurityMode::None;
    opc_core::ByteString server_certificate;  // the leaf
    opc_core::ByteString server_nonce;
};

struct IdentityToken {
    opc_core::ExtensionObject token;
    wire::SignatureData signature;  // the user token signature (X.509 only)
};

// The token for `user`. A user name needs a UserName token policy and is encrypted with the
// policy's security policy (else the channel's); a password goes in clear only over a
// SignAndEncrypt channel, otherwise Bad_SecurityModeInsufficient. A missing policy fails with
// Bad_IdentityTokenInvalid.
Outcome<IdentityToken> make_identity_token(const UserIdentity& user, const TokenContext& context);

}  // namespace ua::client
