// How a step of a connection's set-up fails: a text for the user, the status code it stands for,
// and, where the step already knows why, the failure kind the user is told about.
#pragma once

#include <opc_engine/stack/failure.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace opc_engine::stack {

inline constexpr std::uint32_t Bad_ConfigurationError = 0x80890000;
inline constexpr std::uint32_t Bad_Timeout = 0x800A0000;
inline constexpr std::uint32_t Bad_SecurityPolicyRejected = 0x80550000;
inline constexpr std::uint32_t Bad_CertificateInvalid = 0x80120000;
inline constexpr std::uint32_t Bad_CertificateUntrusted = 0x801A0000;
inline constexpr std::uint32_t Bad_IdentityTokenInvalid = 0x80200000;
inline constexpr std::uint32_t Bad_TcpEndpointUrlInvalid = 0x80830000;

struct SetupFailure {
    std::string text;
    std::optional<std::uint32_t> status;
    std::optional<ConnectFailure> kind;  // already classified
};

template <class T>
using SetupResult = std::expected<T, SetupFailure>;

}  // namespace opc_engine::stack
