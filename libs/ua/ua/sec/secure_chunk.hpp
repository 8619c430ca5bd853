// Signing and encrypting of single chunks (OPC 10000-6 §6.7.2): the asymmetric form of OPN
// chunks (RSA per block, signed with the sender's private key, encrypted to the receiver's
// certificate) and the symmetric form of MSG and CLO chunks (HMAC, AES-CBC), with the padding of
// §6.7.2.5 and the checks on receive. The plaintext chunks are those `wire::split_message` makes;
// the opened chunks have signature and padding removed and their size field set to what is left.
#pragma once

#include <ua/sec/crypto.hpp>
#include <ua/sec/policy.hpp>
#include <ua/wire/error.hpp>
#include <ua/wire/services.hpp>

#include <cstddef>

namespace ua::sec {

using wire::MessageSecurityMode;

// Where the encrypted part of a MSG or CLO chunk starts: after the header, channel id and token id.
inline constexpr std::size_t symmetric_prefix = 16;

// The largest plaintext chunk that still fits `max_chunk_size` once secured.
std::size_t symmetric_plain_limit(const SecurityPolicy& policy, MessageSecurityMode mode, std::size_t max_chunk_size);

Outcome<Bytes> seal_symmetric(const SecurityPolicy& policy, MessageSecurityMode mode, const SymmetricKeys& keys,
                              ByteSpan plain_chunk);
// Bad_SecurityChecksFailed for a wrong size, signature or padding; nothing past the chunk is read.
Outcome<Bytes> open_symmetric(const SecurityPolicy& policy, MessageSecurityMode mode, const SymmetricKeys& keys,
                              ByteSpan chunk);

// The asymmetric security header: policy URI, sender certificate, receiver certificate thumbprint.
Bytes asymmetric_header(std::string_view policy_uri, ByteSpan sender_certificate, ByteSpan receiver_thumbprint);

struct AsymmetricKeys {
    KeyHandle own_private;   // signs what is sent, decrypts what is received
    KeyHandle peer_public;   // encrypts what is sent, verifies what is received
};

// `prefix` is the length of header, channel id and asymmetric security header.
std::size_t asymmetric_plain_limit(const SecurityPolicy& policy, const AsymmetricKeys& keys, std::size_t prefix,
                                   std::size_t max_chunk_size);
Outcome<Bytes> seal_asymmetric(const SecurityPolicy& policy, const AsymmetricKeys& keys, ByteSpan plain_chunk,
                               std::size_t prefix);
Outcome<Bytes> open_asymmetric(const SecurityPolicy& policy, const AsymmetricKeys& keys, ByteSpan chunk,
                               std::size_t prefix);

}  // namespace ua::sec
