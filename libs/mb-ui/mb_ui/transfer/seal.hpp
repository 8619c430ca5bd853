// The SSH secrets of an exported connection, sealed with a passphrase the user types: AES-256-GCM
// under a key stretched from the passphrase with PBKDF2-HMAC-SHA-256. The sealed object names its
// own parameters, so a file stays readable when they change.
#pragma once

#include <hvx_core/result.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace mb_ui::transfer {

// The member that carries an entry's sealed secrets (a reader that does not know it skips it).
inline constexpr std::string_view sealed_secrets_key = "ssh_secrets_sealed";

// {"cipher", "data", "iterations", "kdf", "nonce", "salt"} with fresh salt and nonce.
hvx_core::Result<nlohmann::json> seal(std::string_view plaintext, std::string_view passphrase,
                                      unsigned iterations = 600'000);
// The plaintext, or why the object cannot be opened with the passphrase.
hvx_core::Result<std::string> unseal(const nlohmann::json& sealed, std::string_view passphrase);

}  // namespace mb_ui::transfer
