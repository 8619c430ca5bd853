// The inspector's sentence on what the wire carries beside the plaintext bytes it shows, by the
// channel's security policy and mode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace opc_ui::trace {

inline constexpr std::uint8_t security_none = 0;
inline constexpr std::uint8_t sign_only = 1;
inline constexpr std::uint8_t sign_and_encrypt = 2;

// The bytes begin with "OPN".
bool is_open_secure_channel(std::span<const std::uint8_t> bytes);

// None under the policy None, for mode None, and for an OpenSecureChannel that is only signed.
// The cipher and the signature named are those of the policy (policy numbers as the store keeps them).
std::optional<std::string> security_note(std::uint8_t policy, std::uint8_t mode, std::span<const std::uint8_t> bytes);

}  // namespace opc_ui::trace
