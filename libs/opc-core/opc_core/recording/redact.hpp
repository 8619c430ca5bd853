// What a recorded copy of a chunk must not keep: the clear-text secret of an ActivateSession
// request (a UserName token's password, an issued token's data) and the nonces of an
// OpenSecureChannel request or response, from which the channel's keys derive. The copies the
// trace and the capture file keep have those bytes replaced by "*" (0x2A) at the same offsets;
// lengths never change, and only the copies change, never what is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opc_core::recording::redact {

inline constexpr std::uint8_t mask_byte = '*';

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A MSG chunk of at least 28 bytes whose body starts with the ActivateSessionRequest encoding.
bool starts_activate_session(std::span<const std::uint8_t> chunk);

// The secret's bytes in a whole (joined) ActivateSession request: empty when the token has none in
// clear (anonymous, X.509, an encrypted secret); none when the request does not decode as one.
std::optional<std::vector<ByteRange>> activate_session_secrets(std::span<const std::uint8_t> message);

// Masks the secret of the ActivateSession request these chunks carry, in order (the first one
// whole, each later one's bytes after its 24 header bytes continuing the body). When the secret
// cannot be found, everything after the TypeId is masked. Gives, per chunk, whether it changed.
std::vector<bool> mask_activate_session(std::span<std::vector<std::uint8_t>* const> chunks);

// The ClientNonce or ServerNonce bytes of an OPN chunk (without their length prefixes), whatever
// its security policy: the recorded copy is plaintext. A body that does not decode is masked
// whole. Nothing for other chunks.
std::vector<ByteRange> open_channel_nonces(std::span<const std::uint8_t> chunk);

// Writes the mask over `ranges` (cut to the chunk); true when a byte was covered.
bool mask(std::vector<std::uint8_t>& chunk, std::span<const ByteRange> ranges);

}  // namespace opc_core::recording::redact
