// The failure every part of the OPC UA stack reports: a status code and its text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace ua {

namespace status {
inline constexpr std::uint32_t Good = 0;
inline constexpr std::uint32_t Bad_InternalError = 0x80020000;
inline constexpr std::uint32_t Bad_DecodingError = 0x80070000;
inline constexpr std::uint32_t Bad_EncodingLimitsExceeded = 0x80080000;
inline constexpr std::uint32_t Bad_DataTypeIdUnknown = 0x80110000;
inline constexpr std::uint32_t Bad_RequestTooLarge = 0x80B80000;
inline constexpr std::uint32_t Bad_ResponseTooLarge = 0x80B90000;
inline constexpr std::uint32_t Bad_CommunicationError = 0x80050000;
inline constexpr std::uint32_t Bad_Timeout = 0x800A0000;
inline constexpr std::uint32_t Bad_ServiceUnsupported = 0x800B0000;
inline constexpr std::uint32_t Bad_Shutdown = 0x800C0000;
inline constexpr std::uint32_t Bad_ServerNotConnected = 0x800D0000;
inline constexpr std::uint32_t Bad_SecurityChecksFailed = 0x80130000;
inline constexpr std::uint32_t Bad_SecureChannelIdInvalid = 0x80220000;
inline constexpr std::uint32_t Bad_ProtocolVersionUnsupported = 0x80BE0000;
inline constexpr std::uint32_t Bad_SecureChannelTokenUnknown = 0x80870000;
inline constexpr std::uint32_t Bad_SequenceNumberInvalid = 0x80880000;
inline constexpr std::uint32_t Bad_SecurityPolicyRejected = 0x80550000;
inline constexpr std::uint32_t Bad_SecurityModeRejected = 0x80540000;
inline constexpr std::uint32_t Bad_ConnectionClosed = 0x80AE0000;
inline constexpr std::uint32_t Bad_TcpServerTooBusy = 0x807D0000;
inline constexpr std::uint32_t Bad_TcpMessageTypeInvalid = 0x807E0000;
inline constexpr std::uint32_t Bad_TcpSecureChannelUnknown = 0x807F0000;
inline constexpr std::uint32_t Bad_TcpMessageTooLarge = 0x80800000;
inline constexpr std::uint32_t Bad_TcpNotEnoughResources = 0x80810000;
inline constexpr std::uint32_t Bad_TcpInternalError = 0x80820000;
inline constexpr std::uint32_t Bad_TcpEndpointUrlInvalid = 0x80830000;
inline constexpr std::uint32_t Bad_RequestInterrupted = 0x80840000;
inline constexpr std::uint32_t Bad_RequestTimeout = 0x80850000;
inline constexpr std::uint32_t Bad_SecureChannelClosed = 0x80860000;
inline constexpr std::uint32_t Bad_UnknownResponse = 0x80090000;
inline constexpr std::uint32_t Bad_SessionIdInvalid = 0x80250000;
inline constexpr std::uint32_t Bad_SessionClosed = 0x80260000;
inline constexpr std::uint32_t Bad_SessionNotActivated = 0x80270000;
}  // namespace status

struct Error {
    std::uint32_t status = status::Bad_InternalError;
    std::string text;  // "{status name}: {description}"

    friend bool operator==(const Error&, const Error&) = default;
};

// An error whose text is "{status as printed}: {description}"; without a description the
// status table's description of the code stands in.
Error error(std::uint32_t status, std::string description = {});

template <class T>
using Outcome = std::expected<T, Error>;

inline std::unexpected<Error> failure(std::uint32_t status, std::string description = {}) {
    return std::unexpected(error(status, std::move(description)));
}

}  // namespace ua
