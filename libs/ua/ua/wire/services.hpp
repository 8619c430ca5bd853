// The service structures the stack sends and serves (OPC 10000-4 §5, §7), each with one field
// list that both encodes and decodes it on opc-core's binary primitives, and the registry of
// messages by the NodeId of their binary encoding.
#pragma once

#include <ua/wire/error.hpp>
#include <ua/wire/session_services.hpp>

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
    static constexpr std::string_view type_name = "ServiceFault";
    ResponseHeader response_header;
};

struct OpenSecureChannelRequest {
    static constexpr std::uint32_t binary_id = 446;
    static constexpr std::string_view type_name = "OpenSecureChannelRequest";
    RequestHeader request_header;
    std::uint32_t client_protocol_version = 0;
    SecurityTokenRequestType request_type = SecurityTokenRequestType::Issue;
    MessageSecurityMode security_mode = MessageSecurityMode::None;
    NullableByteString client_nonce;
    std::uint32_t requested_lifetime = 0;
};

struct OpenSecureChannelResponse {
    static constexpr std::uint32_t binary_id = 449;
    static constexpr std::string_view type_name = "OpenSecureChannelResponse";
    ResponseHeader response_header;
    std::uint32_t server_protocol_version = 0;
    ChannelSecurityToken security_token;
    NullableByteString server_nonce;
};

struct CloseSecureChannelRequest {
    static constexpr std::uint32_t binary_id = 452;
    static constexpr std::string_view type_name = "CloseSecureChannelRequest";
    RequestHeader request_header;
};

struct CloseSecureChannelResponse {
    static constexpr std::uint32_t binary_id = 455;
    static constexpr std::string_view type_name = "CloseSecureChannelResponse";
    ResponseHeader response_header;
};

struct GetEndpointsRequest {
    static constexpr std::uint32_t binary_id = 428;
    static constexpr std::string_view type_name = "GetEndpointsRequest";
    RequestHeader request_header;
    NullableString endpoint_url;
    std::vector<NullableString> locale_ids;
    std::vector<NullableString> profile_uris;
};

struct GetEndpointsResponse {
    static constexpr std::uint32_t binary_id = 431;
    static constexpr std::string_view type_name = "GetEndpointsResponse";
    ResponseHeader response_header;
    std::vector<EndpointDescription> endpoints;
};

struct FindServersRequest {
    static constexpr std::uint32_t binary_id = 422;
    static constexpr std::string_view type_name = "FindServersRequest";
    RequestHeader request_header;
    NullableString endpoint_url;
    std::vector<NullableString> locale_ids;
    std::vector<NullableString> server_uris;
};

struct FindServersResponse {
    static constexpr std::uint32_t binary_id = 425;
    static constexpr std::string_view type_name = "FindServersResponse";
    ResponseHeader response_header;
    std::vector<ApplicationDescription> servers;
};

struct CreateSessionRequest {
    static constexpr std::uint32_t binary_id = 461;
    static constexpr std::string_view type_name = "CreateSessionRequest";
    RequestHeader request_header;
    ApplicationDescription client_description;
    NullableString server_uri;
    NullableString endpoint_url;
    NullableString session_name;
    NullableByteString client_nonce;
    NullableByteString client_certificate;
    double requested_session_timeout = 0;
    std::uint32_t max_response_message_size = 0;
};

struct CreateSessionResponse {
    static constexpr std::uint32_t binary_id = 464;
    static constexpr std::string_view type_name = "CreateSessionResponse";
    ResponseHeader response_header;
    opc_core::NodeId session_id;
    opc_core::NodeId authentication_token;
    double revised_session_timeout = 0;
    NullableByteString server_nonce;
    NullableByteString server_certificate;
    std::vector<EndpointDescription> server_endpoints;
    std::vector<SignedSoftwareCertificate> server_software_certificates;
    SignatureData server_signature;
    std::uint32_t max_request_message_size = 0;
};

struct ActivateSessionRequest {
    static constexpr std::uint32_t binary_id = 467;
    static constexpr std::string_view type_name = "ActivateSessionRequest";
    RequestHeader request_header;
    SignatureData client_signature;
    std::vector<SignedSoftwareCertificate> client_software_certificates;
    std::vector<NullableString> locale_ids;
    opc_core::ExtensionObject user_identity_token;
    SignatureData user_token_signature;
};

struct ActivateSessionResponse {
    static constexpr std::uint32_t binary_id = 470;
    static constexpr std::string_view type_name = "ActivateSessionResponse";
    ResponseHeader response_header;
    NullableByteString server_nonce;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct CloseSessionRequest {
    static constexpr std::uint32_t binary_id = 473;
    static constexpr std::string_view type_name = "CloseSessionRequest";
    RequestHeader request_header;
    bool delete_subscriptions = true;
};

struct CloseSessionResponse {
    static constexpr std::uint32_t binary_id = 476;
    static constexpr std::string_view type_name = "CloseSessionResponse";
    ResponseHeader response_header;
};

struct ReadRequest {
    static constexpr std::uint32_t binary_id = 631;
    static constexpr std::string_view type_name = "ReadRequest";
    RequestHeader request_header;
    double max_age = 0;
    TimestampsToReturn timestamps_to_return = TimestampsToReturn::Both;
    std::vector<ReadValueId> nodes_to_read;
};

struct ReadResponse {
    static constexpr std::uint32_t binary_id = 634;
    static constexpr std::string_view type_name = "ReadResponse";
    ResponseHeader response_header;
    std::vector<opc_core::DataValue> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct WriteRequest {
    static constexpr std::uint32_t binary_id = 673;
    static constexpr std::string_view type_name = "WriteRequest";
    RequestHeader request_header;
    std::vector<WriteValue> nodes_to_write;
};

struct WriteResponse {
    static constexpr std::uint32_t binary_id = 676;
    static constexpr std::string_view type_name = "WriteResponse";
    ResponseHeader response_header;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct BrowseRequest {
    static constexpr std::uint32_t binary_id = 527;
    static constexpr std::string_view type_name = "BrowseRequest";
    RequestHeader request_header;
    ViewDescription view;
    std::uint32_t requested_max_references_per_node = 0;
    std::vector<BrowseDescription> nodes_to_browse;
};

struct BrowseResponse {
    static constexpr std::uint32_t binary_id = 530;
    static constexpr std::string_view type_name = "BrowseResponse";
    ResponseHeader response_header;
    std::vector<BrowseResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct BrowseNextRequest {
    static constexpr std::uint32_t binary_id = 533;
    static constexpr std::string_view type_name = "BrowseNextRequest";
    RequestHeader request_header;
    bool release_continuation_points = false;
    std::vector<NullableByteString> continuation_points;
};

struct BrowseNextResponse {
    static constexpr std::uint32_t binary_id = 536;
    static constexpr std::string_view type_name = "BrowseNextResponse";
    ResponseHeader response_header;
    std::vector<BrowseResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct CallRequest {
    static constexpr std::uint32_t binary_id = 712;
    static constexpr std::string_view type_name = "CallRequest";
    RequestHeader request_header;
    std::vector<CallMethodRequest> methods_to_call;
};

struct CallResponse {
    static constexpr std::uint32_t binary_id = 715;
    static constexpr std::string_view type_name = "CallResponse";
    ResponseHeader response_header;
    std::vector<CallMethodResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct CreateSubscriptionRequest {
    static constexpr std::uint32_t binary_id = 787;
    static constexpr std::string_view type_name = "CreateSubscriptionRequest";
    RequestHeader request_header;
    double requested_publishing_interval = 0;
    std::uint32_t requested_lifetime_count = 0;
    std::uint32_t requested_max_keep_alive_count = 0;
    std::uint32_t max_notifications_per_publish = 0;
    bool publishing_enabled = true;
    std::uint8_t priority = 0;
};

struct CreateSubscriptionResponse {
    static constexpr std::uint32_t binary_id = 790;
    static constexpr std::string_view type_name = "CreateSubscriptionResponse";
    ResponseHeader response_header;
    std::uint32_t subscription_id = 0;
    double revised_publishing_interval = 0;
    std::uint32_t revised_lifetime_count = 0;
    std::uint32_t revised_max_keep_alive_count = 0;
};

struct DeleteSubscriptionsRequest {
    static constexpr std::uint32_t binary_id = 847;
    static constexpr std::string_view type_name = "DeleteSubscriptionsRequest";
    RequestHeader request_header;
    std::vector<std::uint32_t> subscription_ids;
};

struct DeleteSubscriptionsResponse {
    static constexpr std::uint32_t binary_id = 850;
    static constexpr std::string_view type_name = "DeleteSubscriptionsResponse";
    ResponseHeader response_header;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct PublishRequest {
    static constexpr std::uint32_t binary_id = 826;
    static constexpr std::string_view type_name = "PublishRequest";
    RequestHeader request_header;
    std::vector<SubscriptionAcknowledgement> subscription_acknowledgements;
};

struct PublishResponse {
    static constexpr std::uint32_t binary_id = 829;
    static constexpr std::string_view type_name = "PublishResponse";
    ResponseHeader response_header;
    std::uint32_t subscription_id = 0;
    std::vector<std::uint32_t> available_sequence_numbers;
    bool more_notifications = false;
    NotificationMessage notification_message;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

}  // namespace ua::wire

#include <ua/wire/more_services.hpp>
#include <ua/wire/filter_services.hpp>

namespace ua::wire {

// Every message the registry knows, by the NodeId (namespace 0) of its binary encoding; the
// identity tokens travel inside ActivateSession's ExtensionObject.
using Message = std::variant<ServiceFault, OpenSecureChannelRequest, OpenSecureChannelResponse,
                             CloseSecureChannelRequest, CloseSecureChannelResponse, GetEndpointsRequest,
                             GetEndpointsResponse, FindServersRequest, FindServersResponse, CreateSessionRequest,
                             CreateSessionResponse, ActivateSessionRequest, ActivateSessionResponse,
                             CloseSessionRequest, CloseSessionResponse, ReadRequest, ReadResponse, WriteRequest,
                             WriteResponse, BrowseRequest, BrowseResponse, BrowseNextRequest, BrowseNextResponse,
                             CallRequest, CallResponse, CreateSubscriptionRequest, CreateSubscriptionResponse,
                             DeleteSubscriptionsRequest, DeleteSubscriptionsResponse, PublishRequest,
                             PublishResponse, AnonymousIdentityToken, UserNameIdentityToken, X509IdentityToken,
                             BuildInfo, CreateMonitoredItemsRequest, CreateMonitoredItemsResponse, ModifyMonitoredItemsRequest, ModifyMonitoredItemsResponse, DeleteMonitoredItemsRequest, DeleteMonitoredItemsResponse, ModifySubscriptionRequest, ModifySubscriptionResponse, SetPublishingModeRequest, SetPublishingModeResponse, RepublishRequest, RepublishResponse, TranslateBrowsePathsToNodeIdsRequest, TranslateBrowsePathsToNodeIdsResponse, HistoryReadRequest, HistoryReadResponse, ReadRawModifiedDetails, HistoryData, Argument, ServerStatusDataType, EUInformation, Range,
                             ContentFilterElement, ContentFilter, ElementOperand, LiteralOperand, AttributeOperand,
                             SimpleAttributeOperand, ContentFilterElementResult, ContentFilterResult, EventFilter,
                             EventFilterResult, MonitoredItemNotification, DataChangeNotification,
                             StatusChangeNotification, EventFieldList, EventNotificationList, TransferResult,
                             TransferSubscriptionsRequest, TransferSubscriptionsResponse, AggregateConfiguration,
                             ReadProcessedDetails, EnumValueType, DataChangeFilter, SetMonitoringModeRequest,
                             SetMonitoringModeResponse, SetTriggeringRequest, SetTriggeringResponse>;

struct MessageKind {
    std::uint32_t binary_id;
    std::string_view name;
};
// The registry, sorted by binary encoding id.
std::span<const MessageKind> message_types();
std::optional<std::string_view> message_name(std::uint32_t binary_id);

// The fields alone, as an ExtensionObject body carries them, and back by the encoding id.
std::vector<std::uint8_t> encode_body(const Message& message);
Outcome<Message> decode_body(std::uint32_t binary_id, std::span<const std::uint8_t> body);

// A structure as an ExtensionObject with a binary body, its type id the encoding NodeId.
opc_core::ExtensionObject to_extension(const Message& message);
// The structure an ExtensionObject holds (a filter, an operand, a notification, history details),
// through the registry: a binary body, or a structure body built field by field, is decoded by
// its namespace-0 encoding id. An id the registry does not know fails with Bad_DataTypeIdUnknown;
// no body, an XML body or bad bytes with Bad_DecodingError.
Outcome<Message> from_extension(const opc_core::ExtensionObject& object);
// The same, for one expected type; another type fails with Bad_DataTypeIdUnknown.
template <class T>
Outcome<T> from_extension_as(const opc_core::ExtensionObject& object) {
    auto message = from_extension(object);
    if (!message) return std::unexpected(std::move(message.error()));
    if (auto* typed = std::get_if<T>(&*message)) return std::move(*typed);
    return failure(status::Bad_DataTypeIdUnknown, std::string("the ExtensionObject does not hold a ") +
                                                      std::string(T::type_name));
}

// The encoding NodeId, then the body.
std::vector<std::uint8_t> encode_message(const Message& message);
// The same into `out`, whose storage is reused: a connection keeps one for all its answers.
void encode_message_into(const Message& message, std::vector<std::uint8_t>& out);
// A message body as it arrives in a MSG, OPN or CLO: the encoding NodeId, then the fields. An
// unknown encoding id fails with Bad_ServiceUnsupported, bad bytes with Bad_DecodingError.
Outcome<Message> decode_message(std::span<const std::uint8_t> body);
// The same into `into`: when it holds a message of the body's type, that message is decoded over,
// so that its lists and strings keep their storage (a connection keeps one for all its requests).
// After a failure `into` holds a partly decoded message.
Outcome<void> decode_message_into(std::span<const std::uint8_t> body, Message& into);
// The encoding id at the start of a body, when it can be read.
std::optional<std::uint32_t> peek_binary_id(std::span<const std::uint8_t> body);
// The RequestHeader that follows the encoding id of a request body, when it can be read: every
// request starts with it, so a fault for a request of an unknown type, or one whose later fields
// are broken, can still echo its handle.
std::optional<RequestHeader> peek_request_header(std::span<const std::uint8_t> body);

// The request handle of a request, the header of a response.
const RequestHeader* request_header_of(const Message& message);
const ResponseHeader* response_header_of(const Message& message);

}  // namespace ua::wire
