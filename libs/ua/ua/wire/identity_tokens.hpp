// What the user identity tokens of ActivateSession carry on the wire beyond their structures: the
// algorithm URIs that name how a password is encrypted and a token is signed, and the status codes
// a refused token is answered with. The client builds tokens with them and the server checks them.
#pragma once

#include <ua/sec/policy.hpp>

#include <cstdint>
#include <string_view>

namespace ua::status {
inline constexpr std::uint32_t Bad_IdentityTokenInvalid = 0x80200000;
inline constexpr std::uint32_t Bad_IdentityTokenRejected = 0x80210000;
inline constexpr std::uint32_t Bad_SecurityModeInsufficient = 0x80E60000;
}  // namespace ua::status

namespace ua::wire {

// The algorithm URIs of a policy's asymmetric signature and encryption (empty for None).
std::string_view signature_algorithm_uri(sec::AsymmetricSignature scheme);
std::string_view encryption_algorithm_uri(sec::AsymmetricEncryption scheme);

}  // namespace ua::wire
