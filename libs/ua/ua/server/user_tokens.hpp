// The check of ActivateSession's user identity token against the server's logins: anonymous,
// a user name whose password arrives encrypted for the server (in clear only inside an encrypted
// channel), or a user certificate with its signature over the server's certificate and nonce.
#pragma once

#include <ua/server/service_set.hpp>

#include <string>

namespace ua::server {

struct TokenCheck {
    const ServiceConfig& config;
    const ChannelContext& channel;
    sec::ByteSpan server_nonce;  // of the session's last CreateSession or ActivateSession answer
    std::vector<wire::UserTokenPolicy> offered;
};

// The identity text of an accepted token: "anonymous", the user name, or the certificate's
// subject. A token of no offered policy fails with Bad_IdentityTokenInvalid, a wrong credential
// with Bad_UserAccessDenied, a bad user signature with Bad_UserSignatureInvalid.
Outcome<std::string> check_user_token(const TokenCheck& check, const opc_core::ExtensionObject& token,
                                      const wire::SignatureData& signature);

}  // namespace ua::server
