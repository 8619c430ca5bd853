// What the user identity tokens of ActivateSession carry on the wire beyond their structures: the
// algorithm URIs that name how a password is encrypted and a token is signed. The client builds
// tokens with them and the server checks them; a refused token is answered with a status code of
// ua/wire/error.hpp.
#pragma once

#include <ua/sec/policy.hpp>
#include <ua/wire/error.hpp>

#include <cstdint>
#include <string_view>

namespace ua::wire {

// The algorithm URIs of a policy's asymmetric signature and encryption (empty for None).
std::string_view signature_algorithm_uri(sec::AsymmetricSignature scheme);
std::string_view encryption_algorithm_uri(sec::AsymmetricEncryption scheme);

}  // namespace ua::wire
