// Reading a private key file for key authentication.
#pragma once

#include <mb_engine/ssh/libssh_parts.hpp>
#include <mb_engine/ssh/tunnel.hpp>

namespace mb_engine::ssh::detail {

// The key of the file at `path` (already expanded), unlocked with `passphrase` when given. The
// errors carry the hint "Key file: {path}".
std::expected<Key, SshError> load_private_key(const std::string& path, const std::optional<hvx_core::Secret>& passphrase);

}  // namespace mb_engine::ssh::detail
