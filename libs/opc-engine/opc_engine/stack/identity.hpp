// The user identity of a connection before anything goes to the server: the policy and mode must
// go together, the identity becomes the token the session activates with (a certificate login
// reads its certificate and key here), and once the endpoints are known, a password that would
// travel readable is refused and the server certificate to review is picked.
#pragma once

#include <opc_engine/profile.hpp>
#include <opc_engine/stack/setup_failure.hpp>

#include <ua/client/user_identity.hpp>
#include <ua/wire/services.hpp>

#include <asio/awaitable.hpp>

#include <optional>
#include <span>
#include <vector>

namespace opc_engine::stack {

// Fails (no kind) unless policy None goes with mode None and any other policy with Sign or
// SignAndEncrypt.
SetupResult<void> check_policy_and_mode(SecurityPolicy policy, SecurityMode mode);

// The token's data: a user name with its password, or the user certificate with its key (kinds
// 15 to 17 when they cannot be used). The key is read on the pool for long jobs.
asio::awaitable<SetupResult<ua::client::UserIdentity>> prepare_identity(UserIdentity identity);

// One endpoint's certificate, for the later check that the server keeps presenting it.
struct EndpointCertificate {
    std::string policy_uri;
    std::vector<std::uint8_t> certificate;
    SecurityMode mode = SecurityMode::None;
    friend bool operator==(const EndpointCertificate&, const EndpointCertificate&) = default;
};

struct CertificateNeed {
    std::vector<std::uint8_t> certificate;  // DER of the endpoint that provides it
    SecurityPolicy policy = SecurityPolicy::Basic256Sha256;  // of that endpoint
    std::vector<EndpointCertificate> endpoints;
};

enum class IdentityKind { Anonymous, UserName, Certificate };

IdentityKind identity_kind(const UserIdentity& identity);

// None when no certificate has to be reviewed (policy None, anonymous). Fails with kind 14 when a
// password would be readable on the wire: the channel does not encrypt it (anything but
// SignAndEncrypt) and the endpoint's first UserName token policy names no policy of its own that
// would (None, or empty over a None channel). An endpoint without a UserName token policy passes:
// the stack then builds no token and sends nothing of the password. Fails with kind 13 when a certificate is needed and none is offered.
SetupResult<std::optional<CertificateNeed>> server_certificate_needed(
    std::span<const ua::wire::EndpointDescription> endpoints, const ua::wire::EndpointDescription& chosen,
    bool secured, IdentityKind identity);

}  // namespace opc_engine::stack
