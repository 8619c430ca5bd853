/*
 * Holds the fixed table of security policies and turns the two nonces of a handshake into the
 * symmetric keys of both sides. derive_keys() has p_sha() stretch the nonces into one run of bytes
 * for each side, which cut() then splits by the sizes in the policy's row.
 */
#include <ua/sec/policy.hpp>

#include <ua/sec/crypto.hpp>

#include <algorithm>
#include <array>

namespace ua::sec {

namespace {

using enum PolicyId;
using AE = AsymmetricEncryption;
using AS = AsymmetricSignature;

// The rows must stand in the order of PolicyId, because policy() uses the enumerator as the index.
// The signature size and the signing key size are separate columns and can differ: Basic256 signs
// with a 24-byte key but produces 20-byte signatures.
constexpr std::array<SecurityPolicy, 6> table{{
    {None, "http://opcfoundation.org/UA/SecurityPolicy#None", "None", AE::None, AS::None, Digest::Sha1, Digest::Sha1,
     0, 0, 0, 0, 0, 0},
    {Basic128Rsa15, "http://opcfoundation.org/UA/SecurityPolicy#Basic128Rsa15", "Basic128Rsa15", AE::RsaPkcs1v15,
     AS::RsaPkcs1v15Sha1, Digest::Sha1, Digest::Sha1, 20, 16, 16, 16, 1024, 2048},
    {Basic256, "http://opcfoundation.org/UA/SecurityPolicy#Basic256", "Basic256", AE::RsaOaepSha1, AS::RsaPkcs1v15Sha1,
     Digest::Sha1, Digest::Sha1, 20, 24, 32, 32, 1024, 2048},
    {Basic256Sha256, "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256", "Basic256Sha256", AE::RsaOaepSha1,
     AS::RsaPkcs1v15Sha256, Digest::Sha256, Digest::Sha256, 32, 32, 32, 32, 2048, 4096},
    {Aes128_Sha256_RsaOaep, "http://opcfoundation.org/UA/SecurityPolicy#Aes128_Sha256_RsaOaep", "Aes128_Sha256_RsaOaep",
     AE::RsaOaepSha1, AS::RsaPkcs1v15Sha256, Digest::Sha256, Digest::Sha256, 32, 32, 16, 32, 2048, 4096},
    {Aes256_Sha256_RsaPss, "http://opcfoundation.org/UA/SecurityPolicy#Aes256_Sha256_RsaPss", "Aes256_Sha256_RsaPss",
     AE::RsaOaepSha256, AS::RsaPssSha256, Digest::Sha256, Digest::Sha256, 32, 32, 32, 32, 2048, 4096},
}};

// The material must hold at least both key sizes plus 16 bytes, as the iterators are not checked.
// For Basic256 the signing key is bytes 0 to 23, the encryption key 24 to 55 and the IV 56 to 71.
SymmetricKeys cut(const SecurityPolicy& policy, const Bytes& material) {
    SymmetricKeys keys;
    auto at = material.begin();
    keys.signing_key.assign(at, at + static_cast<std::ptrdiff_t>(policy.signing_key_size));
    at += static_cast<std::ptrdiff_t>(policy.signing_key_size);
    keys.encryption_key.assign(at, at + static_cast<std::ptrdiff_t>(policy.encryption_key_size));
    at += static_cast<std::ptrdiff_t>(policy.encryption_key_size);
    keys.iv.assign(at, at + static_cast<std::ptrdiff_t>(SecurityPolicy::block_size));
    return keys;
}

}  // namespace

std::span<const SecurityPolicy> policies() { return table; }

const SecurityPolicy& policy(PolicyId id) { return table[static_cast<std::size_t>(id)]; }

const SecurityPolicy* find_policy(std::string_view uri) {
    auto found = std::find_if(table.begin(), table.end(), [&](const SecurityPolicy& p) { return p.uri == uri; });
    // The pointer refers to the static table, so it stays valid and must not be freed.
    return found == table.end() ? nullptr : &*found;
}

Bytes p_sha(Digest digest, ByteSpan secret, ByteSpan seed, std::size_t length) {
    Bytes out;
    // Whole digests are appended, so the output can overshoot by less than one digest before it is
    // trimmed: 72 bytes with SHA-1 take four rounds, giving 80.
    out.reserve(length + digest_size(digest));
    Bytes a(seed.begin(), seed.end());  // A(0)
    Bytes input;
    while (out.size() < length) {
        a = hmac(digest, secret, a);  // A(i) = HMAC(secret, A(i-1))
        input.assign(a.begin(), a.end());
        input.insert(input.end(), seed.begin(), seed.end());
        const Bytes block = hmac(digest, secret, input);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(length);
    return out;
}

ChannelKeys derive_keys(const SecurityPolicy& policy, ByteSpan client_nonce, ByteSpan server_nonce) {
    const std::size_t length = policy.signing_key_size + policy.encryption_key_size + SecurityPolicy::block_size;
    ChannelKeys keys;
    // The secret is the other side's nonce and the seed is the side's own. Both ends must pass the
    // nonces in the same roles, or their keys will not match.
    keys.client = cut(policy, p_sha(policy.key_derivation, server_nonce, client_nonce, length));
    keys.server = cut(policy, p_sha(policy.key_derivation, client_nonce, server_nonce, length));
    return keys;
}

}  // namespace ua::sec
