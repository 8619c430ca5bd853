// A user's private key for a certificate login: read from its PEM file (PKCS#8, PKCS#1, the
// older encrypted PEM form, or encrypted PKCS#8) into the stack's RSA key. Every buffer that held
// key material is wiped before it is released; nothing is logged and nothing is written.
#pragma once

#include <opc_engine/userkey/key_error.hpp>

#include <ua/pki/certificate.hpp>

#include <asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace opc_engine::userkey {

// The unencrypted PEM text of the first key block of `text`: the block itself when it is not
// encrypted, else a new text of the decrypted key. An absent passphrase is missing; an empty one
// is used as it is.
std::expected<std::string, KeyError> to_plain_pem(std::string_view text, const std::optional<std::string>& passphrase);

// The whole pipeline, on the calling thread. A key file can demand a costly derivation (capped,
// but still seconds): the engine thread uses `load_user_key_off_thread`.
std::expected<ua::pki::PrivateKey, KeyError> load_user_key(const std::filesystem::path& path,
                                                           const std::optional<std::string>& passphrase);

// The same on a thread for long jobs; the caller resumes on its own executor.
asio::awaitable<std::expected<ua::pki::PrivateKey, KeyError>> load_user_key_off_thread(
    std::filesystem::path path, std::optional<std::string> passphrase);

}  // namespace opc_engine::userkey
