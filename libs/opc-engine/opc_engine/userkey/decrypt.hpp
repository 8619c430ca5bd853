// Turning an encrypted key block into the plain PEM text of its key: the older OpenSSL form
// (DEK-Info header, key from EVP_BytesToKey with MD5) and encrypted PKCS#8 (PBES2).
#pragma once

#include <opc_engine/userkey/key_error.hpp>
#include <opc_engine/userkey/pem_block.hpp>
#include <opc_engine/userkey/wiped.hpp>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace opc_engine::userkey {

// What a key file may demand of the key derivation; more is refused as unsupported parameters
// rather than stalling a thread or exhausting memory.
inline constexpr std::uint64_t max_pbkdf2_iterations = 10'000'000;
inline constexpr std::uint64_t max_scrypt_memory = 256ull * 1024 * 1024;

// The algorithm identifier of an RSA key (rsaEncryption).
inline constexpr std::string_view rsa_encryption_oid = "1.2.840.113549.1.1.1";

// EVP_BytesToKey with MD5, one round, the first 8 bytes of the IV as salt.
SecretBytes derive_legacy_key(std::string_view passphrase, std::span<const std::uint8_t> iv, std::size_t key_length);

// AES-CBC in place with PKCS#7 padding removed; false when the length or the padding is wrong.
bool aes_cbc_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, std::vector<std::uint8_t>& data);

std::expected<std::string, KeyError> decrypt_legacy(const PemBlock& block, std::string_view passphrase);
std::expected<std::string, KeyError> decrypt_pkcs8(const PemBlock& block, std::string_view passphrase);

}  // namespace opc_engine::userkey
