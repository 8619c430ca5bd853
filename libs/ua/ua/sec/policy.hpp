// The security policies of the secure channel (OPC 10000-7 §6.6 security policy facets, OPC
// 10000-6 §6.7): which asymmetric and symmetric algorithms each uses, its key and nonce sizes,
// and the key derivation from the two nonces (OPC 10000-6 §6.7.5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ua::sec {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

enum class PolicyId : std::uint8_t { None, Basic128Rsa15, Basic256, Basic256Sha256, Aes128_Sha256_RsaOaep, Aes256_Sha256_RsaPss };
enum class Digest : std::uint8_t { Sha1, Sha256 };
enum class AsymmetricEncryption : std::uint8_t { None, RsaPkcs1v15, RsaOaepSha1, RsaOaepSha256 };
enum class AsymmetricSignature : std::uint8_t { None, RsaPkcs1v15Sha1, RsaPkcs1v15Sha256, RsaPssSha256 };

struct SecurityPolicy {
    PolicyId id = PolicyId::None;
    std::string_view uri;
    std::string_view name;  // the part after "#"
    AsymmetricEncryption asymmetric_encryption = AsymmetricEncryption::None;
    AsymmetricSignature asymmetric_signature = AsymmetricSignature::None;
    Digest symmetric_digest = Digest::Sha1;  // HMAC of MSG and CLO chunks
    Digest key_derivation = Digest::Sha1;    // P_SHA1 or P_SHA256
    std::size_t symmetric_signature_size = 0;
    std::size_t signing_key_size = 0;
    std::size_t encryption_key_size = 0;  // AES-128 or AES-256 in CBC mode
    std::size_t nonce_size = 0;
    std::uint32_t min_key_bits = 0;  // the RSA key sizes the policy allows
    std::uint32_t max_key_bits = 0;

    static constexpr std::size_t block_size = 16;  // AES; also the IV size
    bool secured() const { return id != PolicyId::None; }
};

// The six policies, None first.
std::span<const SecurityPolicy> policies();
const SecurityPolicy& policy(PolicyId id);
// Exact, case-sensitive comparison of the URI; null when the URI is not one of the six.
const SecurityPolicy* find_policy(std::string_view uri);

// P_SHA1 or P_SHA256 of RFC 5246 §5: `length` bytes from HMAC(secret, A(i) + seed).
Bytes p_sha(Digest digest, ByteSpan secret, ByteSpan seed, std::size_t length);

// The keys one side secures its MSG and CLO chunks with.
struct SymmetricKeys {
    Bytes signing_key;
    Bytes encryption_key;
    Bytes iv;
};

struct ChannelKeys {
    SymmetricKeys client;  // what the client sends with (and the server checks with)
    SymmetricKeys server;
};

// OPC 10000-6 §6.7.5: the client's keys from P_SHA(server nonce, client nonce), the server's from
// P_SHA(client nonce, server nonce), each cut into signing key, encryption key and IV.
ChannelKeys derive_keys(const SecurityPolicy& policy, ByteSpan client_nonce, ByteSpan server_nonce);

}  // namespace ua::sec
