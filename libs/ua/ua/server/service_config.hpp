// How the server runs its sessions and services: who may log in, the limits it enforces, and the
// facts it publishes about itself.
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/server/namespace_zero.hpp>
#include <ua/server/subscription_limits.hpp>
#include <ua/wire/services.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ua::status {
inline constexpr std::uint32_t Bad_NothingToDo = 0x800F0000;
inline constexpr std::uint32_t Bad_TooManyOperations = 0x80100000;
inline constexpr std::uint32_t Bad_UserAccessDenied = 0x801F0000;
inline constexpr std::uint32_t Bad_NonceInvalid = 0x80240000;
inline constexpr std::uint32_t Bad_TimestampsToReturnInvalid = 0x802B0000;
inline constexpr std::uint32_t Bad_NodeIdInvalid = 0x80330000;
inline constexpr std::uint32_t Bad_NodeIdUnknown = 0x80340000;
inline constexpr std::uint32_t Bad_AttributeIdInvalid = 0x80350000;
inline constexpr std::uint32_t Bad_DataEncodingInvalid = 0x80380000;
inline constexpr std::uint32_t Bad_DataEncodingUnsupported = 0x80390000;
inline constexpr std::uint32_t Bad_NotReadable = 0x803A0000;
inline constexpr std::uint32_t Bad_NotWritable = 0x803B0000;
inline constexpr std::uint32_t Bad_NotImplemented = 0x80400000;
inline constexpr std::uint32_t Bad_ContinuationPointInvalid = 0x804A0000;
inline constexpr std::uint32_t Bad_NoContinuationPoints = 0x804B0000;
inline constexpr std::uint32_t Bad_ReferenceTypeIdInvalid = 0x804C0000;
inline constexpr std::uint32_t Bad_BrowseDirectionInvalid = 0x804D0000;
inline constexpr std::uint32_t Bad_TooManySessions = 0x80560000;
inline constexpr std::uint32_t Bad_UserSignatureInvalid = 0x80570000;
inline constexpr std::uint32_t Bad_ApplicationSignatureInvalid = 0x80580000;
inline constexpr std::uint32_t Bad_BrowseNameInvalid = 0x80600000;
inline constexpr std::uint32_t Bad_ViewIdUnknown = 0x806B0000;
inline constexpr std::uint32_t Bad_NoMatch = 0x806F0000;
inline constexpr std::uint32_t Bad_MaxAgeInvalid = 0x80700000;
inline constexpr std::uint32_t Bad_HistoryOperationUnsupported = 0x80720000;
inline constexpr std::uint32_t Bad_WriteNotSupported = 0x80730000;
inline constexpr std::uint32_t Bad_TypeMismatch = 0x80740000;
inline constexpr std::uint32_t Bad_MethodInvalid = 0x80750000;
inline constexpr std::uint32_t Bad_ArgumentsMissing = 0x80760000;
inline constexpr std::uint32_t Bad_InvalidArgument = 0x80AB0000;
inline constexpr std::uint32_t Bad_TooManyArguments = 0x80E50000;
inline constexpr std::uint32_t Bad_NotExecutable = 0x81110000;
}  // namespace ua::status

namespace ua::server {

// A user-name login. `built_in` marks a credential that came with the program rather than from
// the user (a default in the settings): the server then refuses to listen beyond loopback.
struct UserAccount {
    std::string user_name;
    std::string password;
    bool built_in = false;
};

// The ids of the user token policies the endpoints offer, one per kind of login.
struct TokenPolicyIds {
    std::string anonymous = "anonymous";
    std::string user_name = "username";
    std::string certificate = "certificate";
};

struct ServiceConfig {
    bool allow_anonymous = true;
    std::vector<UserAccount> users;
    // Whether endpoints without security offer the user-name login. Its password then travels
    // encrypted for the server's certificate as Basic256Sha256 encrypts, never in clear.
    bool user_names_without_security = true;
    // User certificates accepted for X.509 logins.
    std::vector<pki::Certificate> user_certificates;
    TokenPolicyIds token_policy_ids;
    std::uint32_t max_sessions = 100;
    double min_session_timeout_ms = 10'000;
    double max_session_timeout_ms = 3'600'000;
    // Browse continuation points one session may hold at once.
    std::uint32_t max_browse_continuation_points = 10;
    // References in one Browse answer per node when the client asks for more, or for no limit.
    std::uint32_t max_references_per_node = 1000;
    OperationLimits limits;
    wire::BuildInfo build_info{std::string("urn:halvex"), std::string("Halvex"), std::string("Halvex Server"),
                               std::string("0.2.0"), std::string("0"), {}};
    double min_supported_sample_rate = 0;
    SubscriptionLimits subscriptions;
};

}  // namespace ua::server
