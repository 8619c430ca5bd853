// The cryptographic primitives of the secure channel, on OpenSSL 3's EVP interfaces: random
// nonces, SHA-1, HMAC, AES-CBC without padding, and RSA encryption and signatures per block as
// the asymmetric algorithms of the policies use them. OpenSSL's headers stay in the source.
#pragma once

#include <ua/sec/policy.hpp>
#include <ua/wire/error.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace ua::sec {

// An RSA key, public or private; shared because certificates and keys hand it out.
using KeyHandle = std::shared_ptr<evp_pkey_st>;

// "{what}: {the last OpenSSL error}", clearing OpenSSL's error queue.
std::string openssl_error(std::string_view what);

Bytes random_bytes(std::size_t count);
Bytes sha1(ByteSpan data);
Bytes sha256(ByteSpan data);
std::size_t digest_size(Digest digest);
Bytes hmac(Digest digest, ByteSpan key, ByteSpan data);

// AES-128 or AES-256 (by the key size) in CBC mode without padding, in place; `data` must be a
// whole number of 16-byte blocks.
Outcome<void> aes_cbc(bool encrypt, ByteSpan key, ByteSpan iv, std::span<std::uint8_t> data);

// The modulus size in bytes; 0 for a key that is not RSA.
std::size_t rsa_size(const KeyHandle& key);
std::uint32_t rsa_bits(const KeyHandle& key);
// The plaintext bytes one RSA block carries: the key size less the padding scheme's overhead.
std::size_t plain_block_size(AsymmetricEncryption scheme, std::size_t key_bytes);

// Encrypts the plaintext block by block, each into one key-sized block; the last block may be
// shorter (a user token secret is not a whole number of blocks).
Outcome<Bytes> rsa_encrypt(const KeyHandle& public_key, AsymmetricEncryption scheme, ByteSpan plain);
// Decrypts a whole number of key-sized blocks.
Outcome<Bytes> rsa_decrypt(const KeyHandle& private_key, AsymmetricEncryption scheme, ByteSpan cipher);
Outcome<Bytes> rsa_sign(const KeyHandle& private_key, AsymmetricSignature scheme, ByteSpan data);
bool rsa_verify(const KeyHandle& public_key, AsymmetricSignature scheme, ByteSpan data, ByteSpan signature);

}  // namespace ua::sec
