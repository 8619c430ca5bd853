// The service structures the stack sends and serves (OPC 10000-4 §5, §7), each with one field
// list that both encodes and decodes it on opc-core's binary primitives, and the registry of
// messages by the NodeId of their binary encoding.
#pragma once

#include <ua/wire/error.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ua::wire {

using opc_core::DateTime;
using opc_core::NullableByteString;
using opc_core::NullableString;

enum class MessageSecurityMode : std::int32_t { Invalid = 0, None = 1, Sign = 2, SignAndEncrypt = 3 };
enum class SecurityTokenRequestType : std::int32_t { Issue = 0, Renew = 1 };
enum class ApplicationType : std::int32_t { Server = 0, Client = 1, ClientAndServer = 2, DiscoveryServer = 3 };
enum class UserTokenType : std::int32_t { Anonymous = 0, UserName = 1, Certificate = 2, IssuedToken = 3 };

struct RequestHeader {
    opc_core::NodeId authentication_token;
    DateTime timestamp;
    std::uint32_t request_handle = 0;
    std::uint32_t return_diagnostics = 0;
    NullableString audit_entry_id;
    std::uint32_t timeout_hint = 0;  // ms; 0 for none
    opc_core::ExtensionObject additional_header;
};

struct ResponseHeader {
    DateTime timestamp;
    std::uint32_t request_handle = 0;
    std::uint32_t service_result = 0;
    opc_core::DiagnosticInfo service_diagnostics;
    std::vector<NullableString> string_table;
    opc_core::ExtensionObject additional_header;
};

struct ChannelSecurityToken {
    std::uint32_t channel_id = 0;
    std::uint32_t token_id = 0;
    DateTime created_at;
    std::uint32_t revised_lifetime = 0;  // ms
};

struct ApplicationDescription {
    NullableString application_uri;
    NullableString product_uri;
    opc_core::LocalizedText application_name;
    ApplicationType application_type = ApplicationType::Server;
    NullableString gateway_server_uri;
    NullableString discovery_profile_uri;
    std::vector<NullableString> discovery_urls;
};

struct UserTokenPolicy {
    NullableString policy_id;
    UserTokenType token_type = UserTokenType::Anonymous;
    NullableString issued_token_type;
    NullableString issuer_endpoint_url;
    NullableString security_policy_uri;
};

struct EndpointDescription {
    NullableString endpoint_url;
    ApplicationDescription server;
    NullableByteString server_certificate;
    MessageSecurityMode security_mode = MessageSecurityMode::None;
    NullableString security_policy_uri;
    std::vector<UserTokenPolicy> user_identity_tokens;
    NullableString transport_profile_uri;
    std::uint8_t security_level = 0;
};

inline constexpr std::string_view uatcp_binary_profile =
    "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary";

struct ServiceFault {
    static constexpr std::uint32_t binary_id = 397;
    static constexpr std::string_view name = "ServiceFault";
    ResponseHeader response_header;
};

struct OpenSecureChannelRequest {
    static constexpr std::uint32_t binary_id = 446;
    static constexpr std::string_view name = "OpenSecureChannelRequest";
    RequestHeader request_header;
    std::uint32_t client_protocol_version = 0;
    SecurityTokenRequestType request_type = SecurityTokenRequestType::Issue;
    MessageSecurityMode security_mode = MessageSecurityMode::None;
    NullableByteString client_nonce;
    std::uint32_t requested_lifetime = 0;
};

struct OpenSecureChannelResponse {
    static constexpr std::uint32_t binary_id = 449;
    static constexpr std::string_view name = "OpenSecureChannelResponse";
    ResponseHeader response_header;
    std::uint32_t server_protocol_version = 0;
    ChannelSecurityToken security_token;
    NullableByteString server_nonce;
};

struct CloseSecureChannelRequest {
    static constexpr std::uint32_t binary_id = 452;
    static constexpr std::string_view name = "CloseSecureChannelRequest";
    RequestHeader request_header;
};

struct CloseSecureChannelResponse {
    static constexpr std::uint32_t binary_id = 455;
    static constexpr std::string_view name = "CloseSecureChannelResponse";
    ResponseHeader response_header;
};

struct GetEndpointsRequest {
    static constexpr std::uint32_t binary_id = 428;
    static constexpr std::string_view name = "GetEndpointsRequest";
    RequestHeader request_header;
    NullableString endpoint_url;
    std::vector<NullableString> locale_ids;
    std::vector<NullableString> profile_uris;
};

struct GetEndpointsResponse {
    static constexpr std::uint32_t binary_id = 431;
    static constexpr std::string_view name = "GetEndpointsResponse";
    ResponseHeader response_header;
    std::vector<EndpointDescription> endpoints;
};

struct FindServersRequest {
    static constexpr std::uint32_t binary_id = 422;
    static constexpr std::string_view name = "FindServersRequest";
    RequestHeader request_header;
    NullableString endpoint_url;
    std::vector<NullableString> locale_ids;
    std::vector<NullableString> server_uris;
};

struct FindServersResponse {
    static constexpr std::uint32_t binary_id = 425;
    static constexpr std::string_view name = "FindServersResponse";
    ResponseHeader response_header;
    std::vector<ApplicationDescription> servers;
};

// Every message the registry knows, by the NodeId (namespace 0) of its binary encoding.
using Message = std::variant<ServiceFault, OpenSecureChannelRequest, OpenSecureChannelResponse,
                             CloseSecureChannelRequest, CloseSecureChannelResponse, GetEndpointsRequest,
                             GetEndpointsResponse, FindServersRequest, FindServersResponse>;

struct MessageKind {
    std::uint32_t binary_id;
    std::string_view name;
};
// The registry, sorted by binary encoding id.
std::span<const MessageKind> message_types();
std::optional<std::string_view> message_name(std::uint32_t binary_id);

// The encoding NodeId, then the body.
std::vector<std::uint8_t> encode_message(const Message& message);
// A message body as it arrives in a MSG, OPN or CLO: the encoding NodeId, then the fields. An
// unknown encoding id fails with Bad_ServiceUnsupported, bad bytes with Bad_DecodingError.
Outcome<Message> decode_message(std::span<const std::uint8_t> body);
// The encoding id at the start of a body, when it can be read.
std::optional<std::uint32_t> peek_binary_id(std::span<const std::uint8_t> body);

// The request handle of a request, the header of a response.
const RequestHeader* request_header_of(const Message& message);
const ResponseHeader* response_header_of(const Message& message);

}  // namespace ua::wire
