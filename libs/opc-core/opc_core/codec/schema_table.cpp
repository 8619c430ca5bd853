// The schema table: field names, order and types as OPC 10000-6 §7.1.2 defines the UA TCP
// messages and OPC 10000-4 defines the service structures; encoding ids are the standard
// DefaultBinary encoding ids (NodeIds.csv of the OPC UA specification). Enumerations travel as
// Int32 and carry the hint of their enumeration; DeadbandType is a UInt32.
#include <opc_core/codec/schema.hpp>

#include <array>

namespace opc_core::codec {
namespace {

using enum BuiltinType;
using H = DisplayHint;

// Marks the field as an array and fixes its hint to Plain, so elements built through this helper
// carry no display hint. arr(String, "LocaleIds") gives {String, "LocaleIds", Plain, true}: an
// Int32 length on the wire, then that many strings, with at least 4 bytes for the length alone.
constexpr SchemaField arr(FieldType type, std::string_view name) { return {type, name, H::Plain, true}; }

// UA TCP connection messages (OPC 10000-6 §7.1.2.3 to §7.1.2.6).
constexpr SchemaField hello[] = {
    {UInt32, "ProtocolVersion"},           {UInt32, "ReceiveBufferSize", H::ByteSize},
    {UInt32, "SendBufferSize", H::ByteSize}, {UInt32, "MaxMessageSize", H::MessageSize},
    {UInt32, "MaxChunkCount", H::ChunkCount}, {String, "EndpointUrl"},
};
// The same five numbers as in hello, in the same order but without the trailing EndpointUrl. Each
// is a UInt32, so the body is exactly 5 * 4 = 20 bytes.
constexpr SchemaField acknowledge[] = {
    {UInt32, "ProtocolVersion"},           {UInt32, "ReceiveBufferSize", H::ByteSize},
    {UInt32, "SendBufferSize", H::ByteSize}, {UInt32, "MaxMessageSize", H::MessageSize},
    {UInt32, "MaxChunkCount", H::ChunkCount},
};
// At least 8 bytes: 4 for the status code and 4 for the length of Reason, which is present even
// when the string is null.
constexpr SchemaField error[] = {{StatusCode, "Error"}, {String, "Reason"}};
// Both fields are strings, so swapping them would still decode without an error and just put each
// value under the wrong name.
constexpr SchemaField reverse_hello[] = {{String, "ServerUri"}, {String, "EndpointUrl"}};

// Common headers (OPC 10000-4 §7.33, §7.34).
constexpr SchemaField request_header[] = {
    {NodeId, "AuthenticationToken"}, {DateTime, "Timestamp"},  {UInt32, "RequestHandle"},
    {UInt32, "ReturnDiagnostics"},   {String, "AuditEntryId"}, {UInt32, "TimeoutHint"},
    {ExtensionObject, "AdditionalHeader"},
};
// ServiceResult sits at a fixed offset of 12 bytes, after the 8-byte Timestamp and the 4-byte
// RequestHandle. From ServiceDiagnostics on, sizes vary. DiagnosticInfo values hold indexes into
// StringTable instead of the text itself, so the two belong together when diagnostics are shown.
constexpr SchemaField response_header[] = {
    {DateTime, "Timestamp"},
    {UInt32, "RequestHandle"},
    {StatusCode, "ServiceResult"},
    {DiagnosticInfo, "ServiceDiagnostics"},
    arr(String, "StringTable"),
    {ExtensionObject, "AdditionalHeader"},
};
// In a pair of strings the first is the schema to decode with and the second is the label of the
// field. They are equal here, but only the first has to match the name of a table row.
constexpr SchemaField only_request_header[] = {{"RequestHeader", "RequestHeader"}};
// Shared by ServiceFault, CloseSecureChannelResponse and CloseSessionResponse. A field added here
// would change the layout of all three.
constexpr SchemaField only_response_header[] = {{"ResponseHeader", "ResponseHeader"}};

// Secure channel (OPC 10000-4 §5.5).
constexpr SchemaField open_secure_channel_request[] = {
    {"RequestHeader", "RequestHeader"},
    {UInt32, "ClientProtocolVersion"},
    {Int32, "RequestType", H::SecurityTokenRequestType},
    {Int32, "SecurityMode", H::MessageSecurityMode},
    {ByteString, "ClientNonce"},
    {UInt32, "RequestedLifetime"},
};
// Embedded in OpenSecureChannelResponse without an encoding id of its own. All fields have a fixed
// size, so it takes 4 + 4 + 8 + 4 = 20 bytes.
constexpr SchemaField channel_security_token[] = {
    {UInt32, "ChannelId"}, {UInt32, "TokenId"}, {DateTime, "CreatedAt"}, {UInt32, "RevisedLifetime"}};
// The token is written inline between the version and the nonce, with no length or type id before
// it. A wrong field in channel_security_token would therefore shift ServerNonce as well.
constexpr SchemaField open_secure_channel_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    {UInt32, "ServerProtocolVersion"},
    {"ChannelSecurityToken", "SecurityToken"},
    {ByteString, "ServerNonce"},
};

// Discovery (OPC 10000-4 §5.4, §7.2, §7.10, §7.41).
constexpr SchemaField application_description[] = {
    {String, "ApplicationUri"},
    {String, "ProductUri"},
    {LocalizedText, "ApplicationName"},
    {Int32, "ApplicationType", H::ApplicationType},
    {String, "GatewayServerUri"},
    {String, "DiscoveryProfileUri"},
    arr(String, "DiscoveryUrls"),
};
// TokenType stands between strings, so its position depends on the length of PolicyId. With every
// string null or empty the structure still takes 20 bytes: four lengths and one Int32.
constexpr SchemaField user_token_policy[] = {
    {String, "PolicyId"},          {Int32, "TokenType", H::UserTokenType}, {String, "IssuedTokenType"},
    {String, "IssuerEndpointUrl"}, {String, "SecurityPolicyUri"},
};
// Nests two other schemas: Server is one inline ApplicationDescription, while UserIdentityTokens
// is a counted array of UserTokenPolicy. SecurityLevel is a single byte and not an Int32; widening
// it would misalign the next element when endpoints follow one another in an array.
constexpr SchemaField endpoint_description[] = {
    {String, "EndpointUrl"},
    {"ApplicationDescription", "Server"},
    {ByteString, "ServerCertificate"},
    {Int32, "SecurityMode", H::MessageSecurityMode},
    {String, "SecurityPolicyUri"},
    arr("UserTokenPolicy", "UserIdentityTokens"),
    {String, "TransportProfileUri"},
    {Byte, "SecurityLevel"},
};
// Has the same wire types as get_endpoints_request and differs in the label of the last array, so
// the encoding id is what tells the two messages apart.
constexpr SchemaField find_servers_request[] = {
    {"RequestHeader", "RequestHeader"},
    {String, "EndpointUrl"},
    arr(String, "LocaleIds"),
    arr(String, "ServerUris"),
};
// Each element is a whole ApplicationDescription, decoded through the row of that name. Renaming
// that row means changing this string too, since the link is by text and the compiler does not
// check it.
constexpr SchemaField find_servers_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("ApplicationDescription", "Servers"),
};
// The last array holds profile URIs here, where find_servers_request has server URIs.
constexpr SchemaField get_endpoints_request[] = {
    {"RequestHeader", "RequestHeader"},
    {String, "EndpointUrl"},
    arr(String, "LocaleIds"),
    arr(String, "ProfileUris"),
};
// EndpointDescription is also the element type of ServerEndpoints in create_session_response, so a
// change to it reaches both messages.
constexpr SchemaField get_endpoints_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("EndpointDescription", "Endpoints"),
};

// Sessions and identity tokens (OPC 10000-4 §5.6, §7.36, §7.37).
constexpr SchemaField signed_software_certificate[] = {{ByteString, "CertificateData"}, {ByteString, "Signature"}};
// Used for ServerSignature, ClientSignature and UserTokenSignature. A message without a signature
// still carries both fields, as two lengths of 4 bytes each.
constexpr SchemaField signature_data[] = {{String, "Algorithm"}, {ByteString, "Signature"}};
// ClientDescription is the same ApplicationDescription that servers use to describe themselves.
// The three strings after it, and the two byte strings after those, share a type within their
// group, so a wrong order would show up as mislabelled values and not as a decoding error.
constexpr SchemaField create_session_request[] = {
    {"RequestHeader", "RequestHeader"},
    {"ApplicationDescription", "ClientDescription"},
    {String, "ServerUri"},
    {String, "EndpointUrl"},
    {String, "SessionName"},
    {ByteString, "ClientNonce"},
    {ByteString, "ClientCertificate"},
    {Double, "RequestedSessionTimeout"},
    {UInt32, "MaxResponseMessageSize"},
};
// SessionId and AuthenticationToken are adjacent and both NodeIds, so their order is what
// distinguishes them. The second is the value that later requests of the session carry as the
// first field of their RequestHeader.
constexpr SchemaField create_session_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    {NodeId, "SessionId"},
    {NodeId, "AuthenticationToken"},
    {Double, "RevisedSessionTimeout"},
    {ByteString, "ServerNonce"},
    {ByteString, "ServerCertificate"},
    arr("EndpointDescription", "ServerEndpoints"),
    arr("SignedSoftwareCertificate", "ServerSoftwareCertificates"),
    {"SignatureData", "ServerSignature"},
    {UInt32, "MaxRequestMessageSize"},
};
// UserIdentityToken is an ExtensionObject, so the type of its body is given by the id inside the
// data and not by this row. That is why the identity token schemas have encoding ids in the table
// although they are not messages.
constexpr SchemaField activate_session_request[] = {
    {"RequestHeader", "RequestHeader"},
    {"SignatureData", "ClientSignature"},
    arr("SignedSoftwareCertificate", "ClientSoftwareCertificates"),
    arr(String, "LocaleIds"),
    {ExtensionObject, "UserIdentityToken"},
    {"SignatureData", "UserTokenSignature"},
};
// Cannot share status_results_response, because ServerNonce comes between the header and the
// results.
constexpr SchemaField activate_session_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    {ByteString, "ServerNonce"},
    arr(StatusCode, "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
// DeleteSubscriptions is one byte on the wire, directly after the header.
constexpr SchemaField close_session_request[] = {
    {"RequestHeader", "RequestHeader"}, {Boolean, "DeleteSubscriptions"}};
// PolicyId comes first in all four identity token schemas; this one has nothing after it.
constexpr SchemaField anonymous_identity_token[] = {{String, "PolicyId"}};
// Password is a ByteString and not a String because it may hold ciphertext, in which case
// EncryptionAlgorithm names the algorithm used.
constexpr SchemaField user_name_identity_token[] = {
    {String, "PolicyId"}, {String, "UserName"}, {ByteString, "Password"}, {String, "EncryptionAlgorithm"}};
// Carries the certificate alone; the proof of possession travels outside the token, in
// UserTokenSignature of the activation request.
constexpr SchemaField x509_identity_token[] = {{String, "PolicyId"}, {ByteString, "CertificateData"}};
// Follows user_name_identity_token without the user name: opaque bytes, then the algorithm that
// encrypted them.
constexpr SchemaField issued_identity_token[] = {
    {String, "PolicyId"}, {ByteString, "TokenData"}, {String, "EncryptionAlgorithm"}};

// Attribute services (OPC 10000-4 §5.10).
constexpr SchemaField read_value_id[] = {
    {NodeId, "NodeId"}, {UInt32, "AttributeId", H::AttributeId}, {String, "IndexRange"},
    {QualifiedName, "DataEncoding"}};
// Two scalars precede the array, so NodesToRead starts 8 + 4 = 12 bytes after the end of the
// header. Its elements are ReadValueId structures, the same schema that monitored items use for
// ItemToMonitor.
constexpr SchemaField read_request[] = {
    {"RequestHeader", "RequestHeader"},
    {Double, "MaxAge"},
    {Int32, "TimestampsToReturn", H::TimestampsToReturn},
    arr("ReadValueId", "NodesToRead"),
};
// Results match NodesToRead by position, since a DataValue does not name the node it was read
// from.
constexpr SchemaField read_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr(DataValue, "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
// Starts with the same three fields as read_value_id, then has a DataValue where that one has
// DataEncoding.
constexpr SchemaField write_value[] = {
    {NodeId, "NodeId"}, {UInt32, "AttributeId", H::AttributeId}, {String, "IndexRange"}, {DataValue, "Value"}};
constexpr SchemaField write_request[] = {{"RequestHeader", "RequestHeader"}, arr("WriteValue", "NodesToWrite")};
// Shared by WriteResponse, SetPublishingModeResponse, DeleteSubscriptionsResponse and
// DeleteMonitoredItemsResponse: one status per requested operation, in request order. A message
// that gains a field of its own needs its own array.
constexpr SchemaField status_results_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr(StatusCode, "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};

// View services (OPC 10000-4 §5.8, §7.30, §7.45).
constexpr SchemaField view_description[] = {{NodeId, "ViewId"}, {DateTime, "Timestamp"}, {UInt32, "ViewVersion"}};
// NodeClassMask and ResultMask are sets of bits and stay Plain. The NodeClass hint names one
// single class, so it fits reference_description but not a mask that combines several.
constexpr SchemaField browse_description[] = {
    {NodeId, "NodeId"},          {Int32, "BrowseDirection", H::BrowseDirection},
    {NodeId, "ReferenceTypeId"}, {Boolean, "IncludeSubtypes"},
    {UInt32, "NodeClassMask"},   {UInt32, "ResultMask"},
};
// View is an inline structure and is present even when no view is meant; a null ViewId then stands
// for the whole address space.
constexpr SchemaField browse_request[] = {
    {"RequestHeader", "RequestHeader"},
    {"ViewDescription", "View"},
    {UInt32, "RequestedMaxReferencesPerNode"},
    arr("BrowseDescription", "NodesToBrowse"),
};
// NodeId and TypeDefinition are ExpandedNodeIds because a reference may lead to a node on another
// server. ReferenceTypeId is a plain NodeId, whose encoding has no room for a namespace URI or
// server index.
constexpr SchemaField reference_description[] = {
    {NodeId, "ReferenceTypeId"},
    {Boolean, "IsForward"},
    {ExpandedNodeId, "NodeId"},
    {QualifiedName, "BrowseName"},
    {LocalizedText, "DisplayName"},
    {Int32, "NodeClass", H::NodeClass},
    {ExpandedNodeId, "TypeDefinition"},
};
// A non-empty ContinuationPoint means that more references are waiting; it is the value to pass on
// in browse_next_request.
constexpr SchemaField browse_result[] = {
    {StatusCode, "StatusCode"}, {ByteString, "ContinuationPoint"}, arr("ReferenceDescription", "References")};
// Serves both BrowseResponse and BrowseNextResponse, which differ in encoding id but not in
// layout.
constexpr SchemaField browse_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("BrowseResult", "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
// The flag applies to the whole array after it: when true, the points are released and no further
// references are returned for them.
constexpr SchemaField browse_next_request[] = {
    {"RequestHeader", "RequestHeader"},
    {Boolean, "ReleaseContinuationPoints"},
    arr(ByteString, "ContinuationPoints"),
};

// Method services (OPC 10000-4 §5.11.2).
constexpr SchemaField call_method_request[] = {
    {NodeId, "ObjectId"}, {NodeId, "MethodId"}, arr(Variant, "InputArguments")};
// Decoding goes through two levels: this array names CallMethodRequest, whose InputArguments are
// in turn an array of Variants, each carrying its own type.
constexpr SchemaField call_request[] = {{"RequestHeader", "RequestHeader"}, arr("CallMethodRequest", "MethodsToCall")};
// Three arrays in a row, each with its own length. An empty one still takes its 4 bytes, so
// leaving one out would make the next length be read from the wrong place.
constexpr SchemaField call_method_result[] = {
    {StatusCode, "StatusCode"},
    arr(StatusCode, "InputArgumentResults"),
    arr(DiagnosticInfo, "InputArgumentDiagnosticInfos"),
    arr(Variant, "OutputArguments"),
};
// Diagnostics appear at two levels: these belong to whole calls, while those inside
// CallMethodResult belong to single input arguments.
constexpr SchemaField call_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("CallMethodResult", "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};

// Subscription services (OPC 10000-4 §5.13).
constexpr SchemaField create_subscription_request[] = {
    {"RequestHeader", "RequestHeader"},     {Double, "RequestedPublishingInterval"},
    {UInt32, "RequestedLifetimeCount"},     {UInt32, "RequestedMaxKeepAliveCount"},
    {UInt32, "MaxNotificationsPerPublish"}, {Boolean, "PublishingEnabled"},
    {Byte, "Priority"},
};
// The revised values are what the server settled on and may differ from the requested ones; all
// have a fixed size, 4 + 8 + 4 + 4 = 20 bytes after the header.
constexpr SchemaField create_subscription_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    {UInt32, "SubscriptionId"},
    {Double, "RevisedPublishingInterval"},
    {UInt32, "RevisedLifetimeCount"},
    {UInt32, "RevisedMaxKeepAliveCount"},
};
// Differs from the create request in two places: SubscriptionId comes right after the header, and
// there is no PublishingEnabled, which has a service of its own.
constexpr SchemaField modify_subscription_request[] = {
    {"RequestHeader", "RequestHeader"},     {UInt32, "SubscriptionId"},
    {Double, "RequestedPublishingInterval"}, {UInt32, "RequestedLifetimeCount"},
    {UInt32, "RequestedMaxKeepAliveCount"}, {UInt32, "MaxNotificationsPerPublish"},
    {Byte, "Priority"},
};
// The create response without SubscriptionId, since the caller named the subscription in the
// request.
constexpr SchemaField modify_subscription_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    {Double, "RevisedPublishingInterval"},
    {UInt32, "RevisedLifetimeCount"},
    {UInt32, "RevisedMaxKeepAliveCount"},
};
// One flag for every listed subscription; the answer holds one status for each id.
constexpr SchemaField set_publishing_mode_request[] = {
    {"RequestHeader", "RequestHeader"}, {Boolean, "PublishingEnabled"}, arr(UInt32, "SubscriptionIds")};
// The ids are bare UInt32 values, so each element is exactly 4 bytes and needs no schema.
constexpr SchemaField delete_subscriptions_request[] = {
    {"RequestHeader", "RequestHeader"}, arr(UInt32, "SubscriptionIds")};

// Monitored item services (OPC 10000-4 §5.12, §7.16, §7.22).
constexpr SchemaField monitoring_parameters[] = {
    {UInt32, "ClientHandle"}, {Double, "SamplingInterval"}, {ExtensionObject, "Filter"},
    {UInt32, "QueueSize"},    {Boolean, "DiscardOldest"},
};
// Both nested structures are inline with MonitoringMode between them, so the mode can be located
// only after the variable-length ReadValueId has been decoded.
constexpr SchemaField monitored_item_create_request[] = {
    {"ReadValueId", "ItemToMonitor"},
    {Int32, "MonitoringMode", H::MonitoringMode},
    {"MonitoringParameters", "RequestedParameters"},
};
// Shows the deepest chain of names in this group: ItemsToCreate leads to
// MonitoredItemCreateRequest, which leads to ReadValueId and MonitoringParameters.
constexpr SchemaField create_monitored_items_request[] = {
    {"RequestHeader", "RequestHeader"},
    {UInt32, "SubscriptionId"},
    {Int32, "TimestampsToReturn", H::TimestampsToReturn},
    arr("MonitoredItemCreateRequest", "ItemsToCreate"),
};
// MonitoredItemId is assigned by the server and is the id that the modify and delete requests
// take, unlike ClientHandle, which the client chooses.
constexpr SchemaField monitored_item_create_result[] = {
    {StatusCode, "StatusCode"}, {UInt32, "MonitoredItemId"}, {Double, "RevisedSamplingInterval"},
    {UInt32, "RevisedQueueSize"}, {ExtensionObject, "FilterResult"},
};
// One result per entry of ItemsToCreate, in the same order; the results do not repeat the
// ClientHandle.
constexpr SchemaField create_monitored_items_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("MonitoredItemCreateResult", "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
// Identifies the item by id and has no ReadValueId or MonitoringMode, so the layout offers no way
// to change the node or the mode.
constexpr SchemaField monitored_item_modify_request[] = {
    {UInt32, "MonitoredItemId"}, {"MonitoringParameters", "RequestedParameters"}};
// TimestampsToReturn is given once and covers all items of the request.
constexpr SchemaField modify_monitored_items_request[] = {
    {"RequestHeader", "RequestHeader"},
    {UInt32, "SubscriptionId"},
    {Int32, "TimestampsToReturn", H::TimestampsToReturn},
    arr("MonitoredItemModifyRequest", "ItemsToModify"),
};
// The create result without MonitoredItemId, which the request already named.
constexpr SchemaField monitored_item_modify_result[] = {
    {StatusCode, "StatusCode"}, {Double, "RevisedSamplingInterval"}, {UInt32, "RevisedQueueSize"},
    {ExtensionObject, "FilterResult"},
};
// Same shape as create_monitored_items_response but with another element schema, so the arrays
// cannot be shared.
constexpr SchemaField modify_monitored_items_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("MonitoredItemModifyResult", "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
// Ids are scoped by the one SubscriptionId before them; items of two subscriptions need two
// requests.
constexpr SchemaField delete_monitored_items_request[] = {
    {"RequestHeader", "RequestHeader"}, {UInt32, "SubscriptionId"}, arr(UInt32, "MonitoredItemIds")};
// Travels inside the Filter ExtensionObject of MonitoringParameters, hence its encoding id.
// Trigger and DeadbandType are both 4 bytes wide, so the structure takes 4 + 4 + 8 = 16 bytes.
constexpr SchemaField data_change_filter[] = {
    {Int32, "Trigger", H::DataChangeTrigger}, {UInt32, "DeadbandType", H::DeadbandType}, {Double, "DeadbandValue"}};

// Publishing (OPC 10000-4 §5.13.5, §5.13.6, §7.21, §7.25).
constexpr SchemaField subscription_acknowledgement[] = {{UInt32, "SubscriptionId"}, {UInt32, "SequenceNumber"}};
// Acknowledgements for several subscriptions can ride in one request, which is why each element
// pairs a SubscriptionId with a SequenceNumber.
constexpr SchemaField publish_request[] = {
    {"RequestHeader", "RequestHeader"}, arr("SubscriptionAcknowledgement", "SubscriptionAcknowledgements")};
// ClientHandle is the number given in MonitoringParameters and the sole link from the value back
// to its item.
constexpr SchemaField monitored_item_notification[] = {{UInt32, "ClientHandle"}, {DataValue, "Value"}};
// Has no ResponseHeader, because it is the body of an ExtensionObject in NotificationData and not
// a message of its own.
constexpr SchemaField data_change_notification[] = {
    arr("MonitoredItemNotification", "MonitoredItems"), arr(DiagnosticInfo, "DiagnosticInfos")};
// EventFields has no names on the wire; each Variant is matched by position to the select clauses
// of the event filter.
constexpr SchemaField event_field_list[] = {{UInt32, "ClientHandle"}, arr(Variant, "EventFields")};
constexpr SchemaField event_notification_list[] = {arr("EventFieldList", "Events")};
constexpr SchemaField status_change_notification[] = {{StatusCode, "Status"}, {DiagnosticInfo, "DiagnosticInfo"}};
// NotificationData is an array of ExtensionObjects, so one message can mix data changes, events
// and status changes, each told apart by its encoding id.
constexpr SchemaField notification_message[] = {
    {UInt32, "SequenceNumber"}, {DateTime, "PublishTime"}, arr(ExtensionObject, "NotificationData")};
// Results and DiagnosticInfos answer the acknowledgements sent in the request, not the
// notifications in this message.
constexpr SchemaField publish_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    {UInt32, "SubscriptionId"},
    arr(UInt32, "AvailableSequenceNumbers"),
    {Boolean, "MoreNotifications"},
    {"NotificationMessage", "NotificationMessage"},
    arr(StatusCode, "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
constexpr SchemaField republish_request[] = {
    {"RequestHeader", "RequestHeader"}, {UInt32, "SubscriptionId"}, {UInt32, "RetransmitSequenceNumber"}};
// Reuses NotificationMessage, so a repeated message decodes exactly as it did in the publish
// response.
constexpr SchemaField republish_response[] = {
    {"ResponseHeader", "ResponseHeader"}, {"NotificationMessage", "NotificationMessage"}};

// Historical access (OPC 10000-4 §5.10.3, OPC 10000-11 §6.4, OPC 10000-13 §4.2.1.2).
constexpr SchemaField read_raw_modified_details[] = {
    {Boolean, "IsReadModified"}, {DateTime, "StartTime"}, {DateTime, "EndTime"},
    {UInt32, "NumValuesPerNode"}, {Boolean, "ReturnBounds"},
};
// Five one-byte fields, 5 bytes in total. It is inlined in both ReadProcessedDetails and
// AggregateFilter.
constexpr SchemaField aggregate_configuration[] = {
    {Boolean, "UseServerCapabilitiesDefaults"}, {Boolean, "TreatUncertainAsBad"}, {Byte, "PercentDataBad"},
    {Byte, "PercentDataGood"}, {Boolean, "UseSlopedExtrapolation"},
};
// AggregateType is an array here, whereas aggregate_filter holds a single NodeId under the same
// name.
constexpr SchemaField read_processed_details[] = {
    {DateTime, "StartTime"},
    {DateTime, "EndTime"},
    {Double, "ProcessingInterval"},
    arr(NodeId, "AggregateType"),
    {"AggregateConfiguration", "AggregateConfiguration"},
};
// ReqTimes comes before the flag, so the position of UseSimpleBounds depends on the number of
// times.
constexpr SchemaField read_at_time_details[] = {arr(DateTime, "ReqTimes"), {Boolean, "UseSimpleBounds"}};
constexpr SchemaField history_read_value_id[] = {
    {NodeId, "NodeId"}, {String, "IndexRange"}, {QualifiedName, "DataEncoding"}, {ByteString, "ContinuationPoint"}};
// HistoryReadDetails is an ExtensionObject; ReadRawModifiedDetails, ReadProcessedDetails and
// ReadAtTimeDetails have encoding ids so that its body can be recognised.
constexpr SchemaField history_read_request[] = {
    {"RequestHeader", "RequestHeader"},
    {ExtensionObject, "HistoryReadDetails"},
    {Int32, "TimestampsToReturn", H::TimestampsToReturn},
    {Boolean, "ReleaseContinuationPoints"},
    arr("HistoryReadValueId", "NodesToRead"),
};
constexpr SchemaField history_data[] = {arr(DataValue, "DataValues")};
// HistoryData is an ExtensionObject as well, and the schema of the same name, with id 658,
// describes one body it can hold.
constexpr SchemaField history_read_result[] = {
    {StatusCode, "StatusCode"}, {ByteString, "ContinuationPoint"}, {ExtensionObject, "HistoryData"}};
constexpr SchemaField history_read_response[] = {
    {"ResponseHeader", "ResponseHeader"},
    arr("HistoryReadResult", "Results"),
    arr(DiagnosticInfo, "DiagnosticInfos"),
};
// Another possible body of the Filter in MonitoringParameters, next to DataChangeFilter.
constexpr SchemaField aggregate_filter[] = {
    {DateTime, "StartTime"},
    {NodeId, "AggregateType"},
    {Double, "ProcessingInterval"},
    {"AggregateConfiguration", "AggregateConfiguration"},
};

// Marks structures that a lookup by encoding id does not find; they are reached by name, as a
// nested field or as a connection message.
constexpr std::optional<std::uint32_t> none = std::nullopt;

// The size is fixed at 90: one row more fails to compile, but one row less compiles and leaves an
// empty row with no name at the end, so change the number together with the rows. Each row holds a
// span over a field array above, which stays valid because those arrays have static storage. Two
// rows may share one array but need different names and ids.
constexpr std::array<Schema, 90> table = {{
    {none, "Hello", hello},
    {none, "Acknowledge", acknowledge},
    {none, "Error", error},
    {none, "ReverseHello", reverse_hello},
    {none, "RequestHeader", request_header},
    {none, "ResponseHeader", response_header},
    {397, "ServiceFault", only_response_header},
    {446, "OpenSecureChannelRequest", open_secure_channel_request},
    {none, "ChannelSecurityToken", channel_security_token},
    {449, "OpenSecureChannelResponse", open_secure_channel_response},
    {452, "CloseSecureChannelRequest", only_request_header},
    {455, "CloseSecureChannelResponse", only_response_header},
    {none, "ApplicationDescription", application_description},
    {none, "UserTokenPolicy", user_token_policy},
    {none, "EndpointDescription", endpoint_description},
    {422, "FindServersRequest", find_servers_request},
    {425, "FindServersResponse", find_servers_response},
    {428, "GetEndpointsRequest", get_endpoints_request},
    {431, "GetEndpointsResponse", get_endpoints_response},
    {none, "SignedSoftwareCertificate", signed_software_certificate},
    {none, "SignatureData", signature_data},
    {461, "CreateSessionRequest", create_session_request},
    {464, "CreateSessionResponse", create_session_response},
    {467, "ActivateSessionRequest", activate_session_request},
    {470, "ActivateSessionResponse", activate_session_response},
    {473, "CloseSessionRequest", close_session_request},
    {476, "CloseSessionResponse", only_response_header},
    {321, "AnonymousIdentityToken", anonymous_identity_token},
    {324, "UserNameIdentityToken", user_name_identity_token},
    {327, "X509IdentityToken", x509_identity_token},
    {940, "IssuedIdentityToken", issued_identity_token},
    {none, "ReadValueId", read_value_id},
    {631, "ReadRequest", read_request},
    {634, "ReadResponse", read_response},
    {none, "WriteValue", write_value},
    {673, "WriteRequest", write_request},
    {676, "WriteResponse", status_results_response},
    {none, "ViewDescription", view_description},
    {none, "BrowseDescription", browse_description},
    {527, "BrowseRequest", browse_request},
    {none, "ReferenceDescription", reference_description},
    {none, "BrowseResult", browse_result},
    {530, "BrowseResponse", browse_response},
    {533, "BrowseNextRequest", browse_next_request},
    {536, "BrowseNextResponse", browse_response},
    {none, "CallMethodRequest", call_method_request},
    {712, "CallRequest", call_request},
    {none, "CallMethodResult", call_method_result},
    {715, "CallResponse", call_response},
    {787, "CreateSubscriptionRequest", create_subscription_request},
    {790, "CreateSubscriptionResponse", create_subscription_response},
    {793, "ModifySubscriptionRequest", modify_subscription_request},
    {796, "ModifySubscriptionResponse", modify_subscription_response},
    {799, "SetPublishingModeRequest", set_publishing_mode_request},
    {802, "SetPublishingModeResponse", status_results_response},
    {847, "DeleteSubscriptionsRequest", delete_subscriptions_request},
    {850, "DeleteSubscriptionsResponse", status_results_response},
    {none, "MonitoringParameters", monitoring_parameters},
    {none, "MonitoredItemCreateRequest", monitored_item_create_request},
    {751, "CreateMonitoredItemsRequest", create_monitored_items_request},
    {none, "MonitoredItemCreateResult", monitored_item_create_result},
    {754, "CreateMonitoredItemsResponse", create_monitored_items_response},
    {none, "MonitoredItemModifyRequest", monitored_item_modify_request},
    {763, "ModifyMonitoredItemsRequest", modify_monitored_items_request},
    {none, "MonitoredItemModifyResult", monitored_item_modify_result},
    {766, "ModifyMonitoredItemsResponse", modify_monitored_items_response},
    {781, "DeleteMonitoredItemsRequest", delete_monitored_items_request},
    {784, "DeleteMonitoredItemsResponse", status_results_response},
    {724, "DataChangeFilter", data_change_filter},
    {none, "SubscriptionAcknowledgement", subscription_acknowledgement},
    {826, "PublishRequest", publish_request},
    {none, "MonitoredItemNotification", monitored_item_notification},
    {811, "DataChangeNotification", data_change_notification},
    {none, "EventFieldList", event_field_list},
    {916, "EventNotificationList", event_notification_list},
    {820, "StatusChangeNotification", status_change_notification},
    {none, "NotificationMessage", notification_message},
    {829, "PublishResponse", publish_response},
    {832, "RepublishRequest", republish_request},
    {835, "RepublishResponse", republish_response},
    {649, "ReadRawModifiedDetails", read_raw_modified_details},
    {none, "AggregateConfiguration", aggregate_configuration},
    {652, "ReadProcessedDetails", read_processed_details},
    {655, "ReadAtTimeDetails", read_at_time_details},
    {none, "HistoryReadValueId", history_read_value_id},
    {664, "HistoryReadRequest", history_read_request},
    {658, "HistoryData", history_data},
    {none, "HistoryReadResult", history_read_result},
    {667, "HistoryReadResponse", history_read_response},
    {730, "AggregateFilter", aggregate_filter},
}};

}  // namespace

// The table itself is private to this file; this span is what other files see. constinit makes the
// compiler set it up before any code runs, so static initializers elsewhere can already use it.
constinit const std::span<const Schema> SCHEMAS{table};

}  // namespace opc_core::codec
