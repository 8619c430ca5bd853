/*
 * Converts OPC UA service messages and their nested structures to and from the binary encoding.
 * One field list per structure serves both directions: it calls `io` on the members in wire order,
 * and Encoder or Decoder picks the overload for the member's type, descending into nested
 * structures. A call that fails returns false, which stops the chain and leaves the reason in
 * `error`. Kinds expands over the alternatives of Message to match an encoding id to a type. In a
 * message that id stands in front of the fields; in an ExtensionObject it is kept apart from them.
 */
#include <ua/wire/services.hpp>

#include <ua/wire/fast_codec.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/writer.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <type_traits>

namespace ua::wire {

namespace w = opc_core::codec::writer;
namespace c = opc_core::codec;

// ---- one field list per structure; `io` is the encoder or the decoder ----

#define UA_FIELDS(Type) \
    template <class IO, class T> \
        requires std::same_as<std::remove_const_t<T>, Type> \
    bool fields(IO& io, T& m)

// The order of the io calls is the byte order on the wire. The encoding carries no field names, so
// a member moved, added or left out shifts the bytes of what follows it. T is deduced as const
// when encoding and as non-const when decoding, and the constraint ties each overload to exactly
// one structure.
UA_FIELDS(RequestHeader) {
    return io(m.authentication_token) && io(m.timestamp) && io(m.request_handle) && io(m.return_diagnostics) &&
           io(m.audit_entry_id) && io(m.timeout_hint) && io(m.additional_header);
}
UA_FIELDS(ResponseHeader) {
    return io(m.timestamp) && io(m.request_handle) && io(m.service_result) && io(m.service_diagnostics) &&
           io(m.string_table) && io(m.additional_header);
}
UA_FIELDS(ChannelSecurityToken) {
    return io(m.channel_id) && io(m.token_id) && io(m.created_at) && io(m.revised_lifetime);
}
UA_FIELDS(ApplicationDescription) {
    return io(m.application_uri) && io(m.product_uri) && io(m.application_name) && io(m.application_type) &&
           io(m.gateway_server_uri) && io(m.discovery_profile_uri) && io(m.discovery_urls);
}
UA_FIELDS(UserTokenPolicy) {
    return io(m.policy_id) && io(m.token_type) && io(m.issued_token_type) && io(m.issuer_endpoint_url) &&
           io(m.security_policy_uri);
}
// `server` is a structure of its own. It reaches the class overload of io, which runs that
// structure's list in place, so its fields stand inline with no type id or length around them.
UA_FIELDS(EndpointDescription) {
    return io(m.endpoint_url) && io(m.server) && io(m.server_certificate) && io(m.security_mode) &&
           io(m.security_policy_uri) && io(m.user_identity_tokens) && io(m.transport_profile_uri) &&
           io(m.security_level);
}
// A fault adds nothing to the header: the reason for it travels in the header's service_result.
UA_FIELDS(ServiceFault) { return io(m.response_header); }
UA_FIELDS(OpenSecureChannelRequest) {
    return io(m.request_header) && io(m.client_protocol_version) && io(m.request_type) && io(m.security_mode) &&
           io(m.client_nonce) && io(m.requested_lifetime);
}
UA_FIELDS(OpenSecureChannelResponse) {
    return io(m.response_header) && io(m.server_protocol_version) && io(m.security_token) && io(m.server_nonce);
}
UA_FIELDS(CloseSecureChannelRequest) { return io(m.request_header); }
UA_FIELDS(CloseSecureChannelResponse) { return io(m.response_header); }
UA_FIELDS(GetEndpointsRequest) {
    return io(m.request_header) && io(m.endpoint_url) && io(m.locale_ids) && io(m.profile_uris);
}
UA_FIELDS(GetEndpointsResponse) { return io(m.response_header) && io(m.endpoints); }
UA_FIELDS(FindServersRequest) {
    return io(m.request_header) && io(m.endpoint_url) && io(m.locale_ids) && io(m.server_uris);
}
UA_FIELDS(FindServersResponse) { return io(m.response_header) && io(m.servers); }

UA_FIELDS(SignatureData) { return io(m.algorithm) && io(m.signature); }
UA_FIELDS(SignedSoftwareCertificate) { return io(m.certificate_data) && io(m.signature); }
UA_FIELDS(AnonymousIdentityToken) { return io(m.policy_id); }
UA_FIELDS(UserNameIdentityToken) {
    return io(m.policy_id) && io(m.user_name) && io(m.password) && io(m.encryption_algorithm);
}
UA_FIELDS(X509IdentityToken) { return io(m.policy_id) && io(m.certificate_data); }
// The decoder runs this list, but the encoder has an overload of its own for ReadValueId that
// tries a fast writer first and comes here only when that declines. A change of order here has to
// match what the fast writer puts out.
UA_FIELDS(ReadValueId) { return io(m.node_id) && io(m.attribute_id) && io(m.index_range) && io(m.data_encoding); }
UA_FIELDS(WriteValue) { return io(m.node_id) && io(m.attribute_id) && io(m.index_range) && io(m.value); }
UA_FIELDS(ViewDescription) { return io(m.view_id) && io(m.timestamp) && io(m.view_version); }
UA_FIELDS(BrowseDescription) {
    return io(m.node_id) && io(m.browse_direction) && io(m.reference_type_id) && io(m.include_subtypes) &&
           io(m.node_class_mask) && io(m.result_mask);
}
UA_FIELDS(ReferenceDescription) {
    return io(m.reference_type_id) && io(m.is_forward) && io(m.node_id) && io(m.browse_name) &&
           io(m.display_name) && io(m.node_class) && io(m.type_definition);
}
UA_FIELDS(BrowseResult) { return io(m.status_code) && io(m.continuation_point) && io(m.references); }
UA_FIELDS(CallMethodRequest) { return io(m.object_id) && io(m.method_id) && io(m.input_arguments); }
UA_FIELDS(CallMethodResult) {
    return io(m.status_code) && io(m.input_argument_results) && io(m.input_argument_diagnostic_infos) &&
           io(m.output_arguments);
}
UA_FIELDS(SubscriptionAcknowledgement) { return io(m.subscription_id) && io(m.sequence_number); }
// In OPC UA notification_data is a list of ExtensionObjects. Decoding this message therefore
// leaves the data change, event and status notifications as raw bytes, and each one becomes a
// typed structure only through from_extension.
UA_FIELDS(NotificationMessage) { return io(m.sequence_number) && io(m.publish_time) && io(m.notification_data); }
UA_FIELDS(CreateSessionRequest) {
    return io(m.request_header) && io(m.client_description) && io(m.server_uri) && io(m.endpoint_url) &&
           io(m.session_name) && io(m.client_nonce) && io(m.client_certificate) && io(m.requested_session_timeout) &&
           io(m.max_response_message_size);
}
UA_FIELDS(CreateSessionResponse) {
    return io(m.response_header) && io(m.session_id) && io(m.authentication_token) &&
           io(m.revised_session_timeout) && io(m.server_nonce) && io(m.server_certificate) &&
           io(m.server_endpoints) && io(m.server_software_certificates) && io(m.server_signature) &&
           io(m.max_request_message_size);
}
// In OPC UA user_identity_token is an ExtensionObject around one of the identity token structures
// above. It is read as a type id with raw bytes, so its own fields are not checked when this
// request is decoded.
UA_FIELDS(ActivateSessionRequest) {
    return io(m.request_header) && io(m.client_signature) && io(m.client_software_certificates) &&
           io(m.locale_ids) && io(m.user_identity_token) && io(m.user_token_signature);
}
UA_FIELDS(ActivateSessionResponse) {
    return io(m.response_header) && io(m.server_nonce) && io(m.results) && io(m.diagnostic_infos);
}
UA_FIELDS(CloseSessionRequest) { return io(m.request_header) && io(m.delete_subscriptions); }
UA_FIELDS(CloseSessionResponse) { return io(m.response_header); }
UA_FIELDS(ReadRequest) {
    return io(m.request_header) && io(m.max_age) && io(m.timestamps_to_return) && io(m.nodes_to_read);
}
UA_FIELDS(ReadResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(WriteRequest) { return io(m.request_header) && io(m.nodes_to_write); }
UA_FIELDS(WriteResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(BrowseRequest) {
    return io(m.request_header) && io(m.view) && io(m.requested_max_references_per_node) && io(m.nodes_to_browse);
}
UA_FIELDS(BrowseResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(BrowseNextRequest) {
    return io(m.request_header) && io(m.release_continuation_points) && io(m.continuation_points);
}
UA_FIELDS(BrowseNextResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(CallRequest) { return io(m.request_header) && io(m.methods_to_call); }
UA_FIELDS(CallResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(CreateSubscriptionRequest) {
    return io(m.request_header) && io(m.requested_publishing_interval) && io(m.requested_lifetime_count) &&
           io(m.requested_max_keep_alive_count) && io(m.max_notifications_per_publish) &&
           io(m.publishing_enabled) && io(m.priority);
}
UA_FIELDS(CreateSubscriptionResponse) {
    return io(m.response_header) && io(m.subscription_id) && io(m.revised_publishing_interval) &&
           io(m.revised_lifetime_count) && io(m.revised_max_keep_alive_count);
}
UA_FIELDS(DeleteSubscriptionsRequest) { return io(m.request_header) && io(m.subscription_ids); }
UA_FIELDS(DeleteSubscriptionsResponse) {
    return io(m.response_header) && io(m.results) && io(m.diagnostic_infos);
}
UA_FIELDS(PublishRequest) { return io(m.request_header) && io(m.subscription_acknowledgements); }
UA_FIELDS(PublishResponse) {
    return io(m.response_header) && io(m.subscription_id) && io(m.available_sequence_numbers) &&
           io(m.more_notifications) && io(m.notification_message) && io(m.results) && io(m.diagnostic_infos);
}

// `filter` is an ExtensionObject in OPC UA, such as a DataChangeFilter or an EventFilter, and is
// carried here without being decoded. A malformed filter body shows up in from_extension, not
// while the surrounding request is read.
UA_FIELDS(MonitoringParameters) { return io(m.client_handle) && io(m.sampling_interval) && io(m.filter) && io(m.queue_size) && io(m.discard_oldest); }
UA_FIELDS(MonitoredItemCreateRequest) { return io(m.item_to_monitor) && io(m.monitoring_mode) && io(m.requested_parameters); }
UA_FIELDS(MonitoredItemCreateResult) { return io(m.status_code) && io(m.monitored_item_id) && io(m.revised_sampling_interval) && io(m.revised_queue_size) && io(m.filter_result); }
UA_FIELDS(MonitoredItemModifyRequest) { return io(m.monitored_item_id) && io(m.requested_parameters); }
UA_FIELDS(MonitoredItemModifyResult) { return io(m.status_code) && io(m.revised_sampling_interval) && io(m.revised_queue_size) && io(m.filter_result); }
UA_FIELDS(RelativePathElement) { return io(m.reference_type_id) && io(m.is_inverse) && io(m.include_subtypes) && io(m.target_name); }
UA_FIELDS(RelativePath) { return io(m.elements); }
UA_FIELDS(BrowsePath) { return io(m.starting_node) && io(m.relative_path); }
UA_FIELDS(BrowsePathTarget) { return io(m.target_id) && io(m.remaining_path_index); }
UA_FIELDS(BrowsePathResult) { return io(m.status_code) && io(m.targets); }
// Close to ReadValueId but not the same layout: there is no attribute_id, and a continuation_point
// closes the list. The two cannot share one list.
UA_FIELDS(HistoryReadValueId) { return io(m.node_id) && io(m.index_range) && io(m.data_encoding) && io(m.continuation_point); }
UA_FIELDS(HistoryReadResult) { return io(m.status_code) && io(m.continuation_point) && io(m.history_data); }
UA_FIELDS(BuildInfo) { return io(m.product_uri) && io(m.manufacturer_name) && io(m.product_name) && io(m.software_version) && io(m.build_number) && io(m.build_date); }
UA_FIELDS(CreateMonitoredItemsRequest) { return io(m.request_header) && io(m.subscription_id) && io(m.timestamps_to_return) && io(m.items_to_create); }
UA_FIELDS(CreateMonitoredItemsResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(ModifyMonitoredItemsRequest) { return io(m.request_header) && io(m.subscription_id) && io(m.timestamps_to_return) && io(m.items_to_modify); }
UA_FIELDS(ModifyMonitoredItemsResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(DeleteMonitoredItemsRequest) { return io(m.request_header) && io(m.subscription_id) && io(m.monitored_item_ids); }
UA_FIELDS(DeleteMonitoredItemsResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
// Differs from CreateSubscriptionRequest in two places: subscription_id follows the header, and
// there is no publishing_enabled before the priority. Publishing is switched by
// SetPublishingModeRequest instead.
UA_FIELDS(ModifySubscriptionRequest) { return io(m.request_header) && io(m.subscription_id) && io(m.requested_publishing_interval) && io(m.requested_lifetime_count) && io(m.requested_max_keep_alive_count) && io(m.max_notifications_per_publish) && io(m.priority); }
UA_FIELDS(ModifySubscriptionResponse) { return io(m.response_header) && io(m.revised_publishing_interval) && io(m.revised_lifetime_count) && io(m.revised_max_keep_alive_count); }
UA_FIELDS(SetPublishingModeRequest) { return io(m.request_header) && io(m.publishing_enabled) && io(m.subscription_ids); }
UA_FIELDS(SetPublishingModeResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(RepublishRequest) { return io(m.request_header) && io(m.subscription_id) && io(m.retransmit_sequence_number); }
UA_FIELDS(RepublishResponse) { return io(m.response_header) && io(m.notification_message); }
UA_FIELDS(TranslateBrowsePathsToNodeIdsRequest) { return io(m.request_header) && io(m.browse_paths); }
UA_FIELDS(TranslateBrowsePathsToNodeIdsResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
// history_read_details is an ExtensionObject in OPC UA. Its type id tells whether raw or processed
// history is wanted, so a receiver turns it into ReadRawModifiedDetails or ReadProcessedDetails
// with from_extension.
UA_FIELDS(HistoryReadRequest) { return io(m.request_header) && io(m.history_read_details) && io(m.timestamps_to_return) && io(m.release_continuation_points) && io(m.nodes_to_read); }
UA_FIELDS(HistoryReadResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(ReadRawModifiedDetails) { return io(m.is_read_modified) && io(m.start_time) && io(m.end_time) && io(m.num_values_per_node) && io(m.return_bounds); }
UA_FIELDS(HistoryData) { return io(m.data_values); }
UA_FIELDS(Argument) { return io(m.name) && io(m.data_type) && io(m.value_rank) && io(m.array_dimensions) && io(m.description); }
UA_FIELDS(ServerStatusDataType) { return io(m.start_time) && io(m.current_time) && io(m.state) && io(m.build_info) && io(m.seconds_till_shutdown) && io(m.shutdown_reason); }
UA_FIELDS(EUInformation) { return io(m.namespace_uri) && io(m.unit_id) && io(m.display_name) && io(m.description); }
UA_FIELDS(Range) { return io(m.low) && io(m.high); }

// The operands are ExtensionObjects in OPC UA, since one element may mix kinds of operand. An
// ElementOperand holds no nested element but the index of another entry in the filter's
// `elements`, which is how a flat list describes a tree.
UA_FIELDS(ContentFilterElement) { return io(m.filter_operator) && io(m.filter_operands); }
UA_FIELDS(ContentFilter) { return io(m.elements); }
UA_FIELDS(ElementOperand) { return io(m.index); }
UA_FIELDS(LiteralOperand) { return io(m.value); }
UA_FIELDS(AttributeOperand) {
    return io(m.node_id) && io(m.alias) && io(m.browse_path) && io(m.attribute_id) && io(m.index_range);
}
UA_FIELDS(SimpleAttributeOperand) {
    return io(m.type_definition_id) && io(m.browse_path) && io(m.attribute_id) && io(m.index_range);
}
UA_FIELDS(ContentFilterElementResult) {
    return io(m.status_code) && io(m.operand_status_codes) && io(m.operand_diagnostic_infos);
}
UA_FIELDS(ContentFilterResult) { return io(m.element_results) && io(m.element_diagnostic_infos); }
UA_FIELDS(EventFilter) { return io(m.select_clauses) && io(m.where_clause); }
UA_FIELDS(EventFilterResult) {
    return io(m.select_clause_results) && io(m.select_clause_diagnostic_infos) && io(m.where_clause_result);
}
UA_FIELDS(DataChangeFilter) { return io(m.trigger) && io(m.deadband_type) && io(m.deadband_value); }
UA_FIELDS(SetMonitoringModeRequest) {
    return io(m.request_header) && io(m.subscription_id) && io(m.monitoring_mode) && io(m.monitored_item_ids);
}
UA_FIELDS(SetMonitoringModeResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(SetTriggeringRequest) {
    return io(m.request_header) && io(m.subscription_id) && io(m.triggering_item_id) && io(m.links_to_add) &&
           io(m.links_to_remove);
}
// The added links come first and the removed ones second, as in the request. Both halves have the
// same shape on the wire, so swapping them would still decode without an error and only exchange
// their meaning.
UA_FIELDS(SetTriggeringResponse) {
    return io(m.response_header) && io(m.add_results) && io(m.add_diagnostic_infos) && io(m.remove_results) &&
           io(m.remove_diagnostic_infos);
}
UA_FIELDS(MonitoredItemNotification) { return io(m.client_handle) && io(m.value); }
UA_FIELDS(DataChangeNotification) { return io(m.monitored_items) && io(m.diagnostic_infos); }
UA_FIELDS(StatusChangeNotification) { return io(m.status) && io(m.diagnostic_info); }
UA_FIELDS(EventFieldList) { return io(m.client_handle) && io(m.event_fields); }
UA_FIELDS(EventNotificationList) { return io(m.events); }
UA_FIELDS(TransferResult) { return io(m.status_code) && io(m.available_sequence_numbers); }
UA_FIELDS(TransferSubscriptionsRequest) {
    return io(m.request_header) && io(m.subscription_ids) && io(m.send_initial_values);
}
UA_FIELDS(TransferSubscriptionsResponse) { return io(m.response_header) && io(m.results) && io(m.diagnostic_infos); }
UA_FIELDS(AggregateConfiguration) {
    return io(m.use_server_capabilities_defaults) && io(m.treat_uncertain_as_bad) && io(m.percent_data_bad) &&
           io(m.percent_data_good) && io(m.use_sloped_extrapolation);
}
UA_FIELDS(ReadProcessedDetails) {
    return io(m.start_time) && io(m.end_time) && io(m.processing_interval) && io(m.aggregate_type) &&
           io(m.aggregate_configuration);
}
UA_FIELDS(EnumValueType) { return io(m.value) && io(m.display_name) && io(m.description); }

#undef UA_FIELDS

namespace {

// Writes one value per call into `out`. Overloads for exact types win over the templates, and the
// vector and optional templates win over the general class template, so a structure needs no
// overload here as long as it has a field list. The result tells the field list whether to go on.
struct Encoder {
    w::Writer out;
    std::optional<w::EncodeError> error;

    // Keeps the reason for a failed write. The && chain then stops, so the bytes after that point
    // are missing and `out` must not be used as a message.
    bool check(const w::Written& written) {
        if (!written) error = written.error();
        return written.has_value();
    }
    // Writers whose result is not looked at are followed by a comma and `true`, which lets them
    // stand in the same && chain as those that can fail.
    bool operator()(std::uint8_t v) { return w::write_byte(out, v), true; }
    bool operator()(std::uint32_t v) { return w::write_uint32(out, v), true; }
    template <class E>
        requires std::is_enum_v<E>
    bool operator()(E v) {
        // OPC UA encodes an enumeration as Int32, whatever the underlying type of the C++ enum.
        return w::write_int32(out, static_cast<std::int32_t>(v)), true;
    }
    bool operator()(const DateTime& v) { return w::write_int64(out, v.ticks), true; }
    bool operator()(const NullableString& v) {
        // A null string is passed on as none and not as an empty view, because the encoding tells
        // them apart: length -1 for null, 0 for empty.
        return check(w::write_string(out, v ? std::optional<std::string_view>(*v) : std::nullopt));
    }
    bool operator()(const NullableByteString& v) {
        return check(w::write_byte_string(out, v ? std::optional<std::span<const std::uint8_t>>(*v) : std::nullopt));
    }
    // The fast writer takes the cases it knows and returns false for the rest, which the general
    // writer then handles. Both write to the same buffer, so a fast writer may return false only
    // if it has added no bytes.
    bool operator()(const opc_core::NodeId& v) { return fast::write_node_id(out, v) || check(w::write_node_id(out, v)); }
    bool operator()(const ReadValueId& v) {
        // The fallback calls `fields` directly. Going through (*this)(v) would choose this same
        // overload again and never end.
        return fast::write_read_value_id(out, v.node_id, v.attribute_id, v.index_range, v.data_encoding) ||
               fields(*this, v);
    }
    bool operator()(bool v) { return w::write_boolean(out, v), true; }
    bool operator()(std::int32_t v) { return w::write_int32(out, v), true; }
    bool operator()(std::int64_t v) { return w::write_int64(out, v), true; }
    bool operator()(double v) { return w::write_double(out, v), true; }
    bool operator()(const opc_core::ExpandedNodeId& v) { return check(w::write_expanded_node_id(out, v)); }
    bool operator()(const opc_core::QualifiedName& v) { return check(w::write_qualified_name(out, v)); }
    bool operator()(const opc_core::Value& v) {
        // One Writer serves the whole message, so the depth is set anew for each Value and does
        // not depend on what an earlier field left behind.
        out.depth = 1;  // a whole Variant
        return check(w::write_variant(out, v));
    }
    bool operator()(const opc_core::DataValue& v) {
        return fast::write_data_value(out, v) || check(w::write_data_value(out, v));
    }
    bool operator()(const opc_core::LocalizedText& v) { return check(w::write_localized_text(out, v)); }
    bool operator()(const opc_core::ExtensionObject& v) { return check(w::write_extension_object(out, v)); }
    bool operator()(const opc_core::DiagnosticInfo& v) { return check(w::write_diagnostic_info(out, v)); }
    template <class T>
    bool operator()(const std::vector<T>& items) {
        // The Int32 count comes before the elements. An empty vector writes 0 and nothing more;
        // all_of ends at the first element that fails.
        w::write_int32(out, static_cast<std::int32_t>(items.size()));
        return std::all_of(items.begin(), items.end(), [&](const T& item) { return (*this)(item); });
    }
    template <class T>
    bool operator()(const std::optional<std::vector<T>>& items) {
        if (items) return (*this)(*items);
        // A null array is the count -1, distinct from the 0 of an empty one. Only members declared
        // optional can express it.
        return w::write_int32(out, -1), true;
    }
    template <class T>
        requires std::is_class_v<T>
    bool operator()(const T& structure) {
        // Reached by class types without a closer overload. A type that has no field list fails to
        // compile here instead of being skipped at run time.
        return fields(*this, structure);
    }
};

// Reads one value per call from `d`, which is held by reference: nested structures go on where the
// previous field ended, and the caller can compare d.position with the input size afterwards.
struct Decoder {
    c::Decoder& d;
    std::optional<c::DecodeError> error;

    // Moves either the value into the field or the error into `error`. On failure the field keeps
    // what it held before. The cast lets an Int32 land in an enum; the number is stored as read,
    // even when no enumerator has that value.
    template <class V, class T>
    bool keep(c::Decoded<V> got, T& into) {
        if (!got) {
            error = std::move(got.error());
            return false;
        }
        into = static_cast<T>(std::move(*got));
        return true;
    }
    bool operator()(std::uint8_t& v) { return keep(c::read_byte(d), v); }
    bool operator()(std::uint32_t& v) { return keep(c::read_uint32(d), v); }
    template <class E>
        requires std::is_enum_v<E>
    bool operator()(E& v) {
        return keep(c::read_int32(d), v);
    }
    bool operator()(DateTime& v) { return keep(c::read_int64(d), v.ticks); }
    bool operator()(NullableString& v) {
        // The fast reader writes into the string that is already there. When it returns false, the
        // general reader starts from the position in `d`, so the fast one must not have moved it.
        if (fast::read_string(d, v)) return true;
        auto got = c::read_string(d);
        if (!got) return error = std::move(got.error()), false;
        // Null stays none and a string of length 0 becomes an empty string. The characters are
        // copied into a string of the field's own.
        v = *got ? NullableString(std::string(**got)) : std::nullopt;
        return true;
    }
    bool operator()(NullableByteString& v) {
        auto got = c::read_byte_string(d);
        if (!got) return error = std::move(got.error()), false;
        // The bytes are copied into a ByteString of the field's own; a null byte string becomes
        // none and not an empty one.
        v = *got ? NullableByteString(opc_core::ByteString((*got)->begin(), (*got)->end())) : std::nullopt;
        return true;
    }
    bool operator()(bool& v) { return keep(c::read_boolean(d), v); }
    bool operator()(std::int32_t& v) { return keep(c::read_int32(d), v); }
    bool operator()(std::int64_t& v) { return keep(c::read_int64(d), v); }
    bool operator()(double& v) { return keep(c::read_double(d), v); }
    bool operator()(opc_core::ExpandedNodeId& v) { return keep(c::read_expanded_node_id(d), v); }
    // Read as its two parts, a UInt16 namespace index and then the name, so the name passes
    // through the string overload above.
    bool operator()(opc_core::QualifiedName& v) { return (*this)(v.namespace_index) && (*this)(v.name); }
    bool operator()(std::uint16_t& v) { return keep(c::read_uint16(d), v); }
    bool operator()(opc_core::Value& v) {
        auto got = c::decode_variant(d, false);
        if (!got) return error = std::move(got.error()), false;
        v = std::move(got->value);
        return true;
    }
    bool operator()(opc_core::DataValue& v) {
        return fast::read_data_value(d, v) || keep(c::decode_data_value(d, std::string_view("Value")), v);
    }
    bool operator()(opc_core::NodeId& v) { return fast::read_node_id(d, v) || keep(c::read_node_id(d), v); }
    bool operator()(opc_core::LocalizedText& v) {
        // OPC 10000-6 §5.2.2.14: an encoding mask, then the locale and the text when present.
        std::uint8_t mask = 0;
        if (!(*this)(mask)) return false;
        // A part whose bit is not set is not read at all. Without this reset a reused message
        // would keep the locale or text of the previous one. Mask 0x02, for example, gives a text
        // with no locale.
        v = {};
        if ((mask & 0x01) && !(*this)(v.locale)) return false;
        if ((mask & 0x02) && !(*this)(v.text)) return false;
        return true;
    }
    bool operator()(opc_core::ExtensionObject& v) {
        // OPC 10000-6 §5.2.2.15: the type id, an encoding byte, then a length-prefixed body. The
        // body stays raw bytes, however well its type is known: `from_extension` decodes it on
        // demand, and one decode never recurses into nested ExtensionObjects.
        auto type_id = c::read_node_id(d);
        if (!type_id) return error = std::move(type_id.error()), false;
        std::uint8_t encoding = 0;
        if (!(*this)(encoding)) return false;
        // The byte is checked before anything in `v` changes. 0 means no body, 1 a binary body and
        // 2 an XML body.
        if (encoding > 2) return error = c::field_path(d, c::DecodeErrorKind::BadExtensionObjectEncoding{encoding}), false;
        v.type_id = std::move(*type_id);
        if (encoding == 0) {
            v.body = opc_core::ExtensionObject::NoBody{};
            return true;
        }
        // The binary and XML forms have the same length-prefixed layout and differ only in how the
        // bytes are kept. A null body is legal at this point and stays null; from_extension is
        // where a null binary body is refused.
        NullableByteString body;
        if (!(*this)(body)) return false;
        if (encoding == 1) {
            v.body = opc_core::ExtensionObject::Binary{std::move(body)};
        } else {
            v.body = opc_core::ExtensionObject::Xml{
                body ? NullableString(std::string(body->begin(), body->end())) : std::nullopt};
        }
        return true;
    }
    bool operator()(opc_core::DiagnosticInfo& v) {
        return keep(c::decode_diagnostic_info(d, std::string_view("DiagnosticInfo")), v);
    }
    template <class T>
    bool operator()(std::vector<T>& items) {
        std::optional<std::size_t> count;
        if (!length_of<T>(count)) return false;
        // A plain vector cannot hold null, so a null array becomes an empty one here. The optional
        // overload below keeps the difference.
        return elements(items, count.value_or(0));
    }
    template <class T>
    bool operator()(std::optional<std::vector<T>>& items) {
        std::optional<std::size_t> count;
        if (!length_of<T>(count)) return false;
        if (!count) return items.reset(), true;
        // emplace puts a fresh, empty vector in place, so elements of an earlier message are not
        // reused for an optional array.
        return elements(items.emplace(), *count);
    }
    // Each element takes at least 4 bytes for strings and 1 for anything else: the count is
    // checked against the bytes left before anything is reserved. None for a null array.
    template <class T>
    bool length_of(std::optional<std::size_t>& count) {
        // 4 is the size of the length prefix that even a null string has. With 100 bytes left, a
        // count of 26 strings is refused because it needs at least 104.
        auto got = c::read_array_length(d, std::is_same_v<T, NullableString> ? 4 : 1);
        if (!got) return error = std::move(got.error()), false;
        count = *got;
        return true;
    }
    // The elements already there are decoded over, each field assigned whole, so that a kept
    // message's strings keep their storage.
    template <class T>
    bool elements(std::vector<T>& items, std::size_t count) {
        // Drops what is left over from a longer earlier array. With 3 elements kept and a count of
        // 5, the loop decodes over 0 to 2 and appends 3 and 4. With a count of 2, the third is
        // erased here.
        if (items.size() > count) items.erase(items.begin() + static_cast<std::ptrdiff_t>(count), items.end());
        items.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i == items.size()) items.emplace_back();
            // A failure leaves the vector partly overwritten, with earlier elements new and later
            // ones old, so the message around it must not be used.
            if (!(*this)(items[i])) return false;
        }
        return true;
    }
    template <class T>
        requires std::is_class_v<T>
    bool operator()(T& structure) {
        return fields(*this, structure);
    }
};

// Requires each alternative of Message to have a static binary_id and type_name usable in a
// constant expression.
template <class T>
constexpr MessageKind kind_of() {
    return {T::binary_id, T::type_name};
}

// Has no definition of its own: only the specialization for std::variant can be used, which is
// what unpacks Message into its types.
template <class>
struct Kinds;
template <class... Ts>
struct Kinds<std::variant<Ts...>> {
    // The order of the alternatives in Message does not matter, because the table is sorted by id
    // at compile time. message_name needs that order for its binary search.
    static constexpr std::array<MessageKind, sizeof...(Ts)> sorted() {
        std::array<MessageKind, sizeof...(Ts)> all{kind_of<Ts>()...};
        std::sort(all.begin(), all.end(), [](const MessageKind& a, const MessageKind& b) {
            return a.binary_id < b.binary_id;
        });
        return all;
    }
    // The fold over || compares the id with one type after another and stops at the first match.
    // The comma makes a match count as true even when decoding fails, so the decoding error stays
    // in `result`. If no type matches, the failure set at the start remains.
    static Outcome<Message> decode(std::uint32_t id, c::Decoder& d) {
        Outcome<Message> result = failure(status::Bad_ServiceUnsupported,
                                          fmt::format("the message with encoding id {} is not known", id));
        (void)((Ts::binary_id == id ? (result = decode_one<Ts>(d), true) : false) || ...);
        return result;
    }
    // Finds the type in the same way as decode, but fills a message the caller keeps. With an
    // unknown id `into` is not touched.
    static Outcome<void> decode_into(std::uint32_t id, c::Decoder& d, Message& into) {
        Outcome<void> result = failure(status::Bad_ServiceUnsupported,
                                       fmt::format("the message with encoding id {} is not known", id));
        (void)((Ts::binary_id == id ? (result = decode_over<Ts>(d, into), true) : false) || ...);
        return result;
    }
    template <class T>
    static Outcome<void> decode_over(c::Decoder& d, Message& into) {
        T* message = std::get_if<T>(&into);
        // A message that already holds the right type is decoded over, which lets its vectors and
        // strings keep their storage. Any other type is replaced by a default-constructed T. After
        // a failure `into` may hold a mix of old and new fields.
        if (!message) message = &into.template emplace<T>();
        Decoder io{d, std::nullopt};
        if (!fields(io, *message))
            return failure(status::Bad_DecodingError,
                           fmt::format("{} cannot be decoded: {}", T::type_name, io.error ? io.error->text() : ""));
        return {};
    }
    template <class T>
    static Outcome<Message> decode_one(c::Decoder& d) {
        // Starts from a new T, so nothing partly decoded reaches the caller: a failure returns
        // only the error, prefixed with the type's name.
        T message;
        Decoder io{d, std::nullopt};
        if (!fields(io, message))
            return failure(status::Bad_DecodingError,
                           fmt::format("{} cannot be decoded: {}", T::type_name, io.error ? io.error->text() : ""));
        return Message(std::move(message));
    }
};

constexpr auto registry = Kinds<Message>::sorted();

}  // namespace

// The view covers a table with static storage, so it stays valid for the whole run. The entries
// are in ascending order of id.
std::span<const MessageKind> message_types() { return registry; }

std::optional<std::string_view> message_name(std::uint32_t binary_id) {
    // lower_bound gives the first entry whose id is not below the one sought. That may be the next
    // higher id or the end, hence the test for equality before the name is returned.
    auto found = std::lower_bound(registry.begin(), registry.end(), binary_id,
                                  [](const MessageKind& k, std::uint32_t id) { return k.binary_id < id; });
    if (found == registry.end() || found->binary_id != binary_id) return std::nullopt;
    return found->name;
}

// The convenience form with a new buffer for each call. It follows encode_message_into in
// returning an empty vector on failure.
std::vector<std::uint8_t> encode_message(const Message& message) {
    std::vector<std::uint8_t> out;
    encode_message_into(message, out);
    return out;
}

void encode_message_into(const Message& message, std::vector<std::uint8_t>& out) {
    Encoder io;
    // Takes over the caller's buffer and empties it. Clearing a vector keeps its capacity, so a
    // buffer used again and again needs no new allocation once it is large enough.
    io.out.bytes = std::move(out);
    io.out.bytes.clear();
    std::visit(
        [&](const auto& m) {
            // The encoding id goes first, as a numeric NodeId in namespace 0; decode_message_into
            // reads it to choose the type.
            w::write_node_id(io.out, opc_core::NodeId{0, std::remove_cvref_t<decltype(m)>::binary_id}).value();
            fields(io, m);
        },
        message);
    // The buffer goes back before the error is looked at, so the caller has its storage again in
    // either case. A good message holds at least its encoding id, so an empty `out` can only mean
    // failure.
    out = std::move(io.out.bytes);
    // The stack builds every message it sends itself: a failure here is a fault of ours.
    if (io.error) out.clear();
}

// The fields without the encoding id in front, the form an ExtensionObject's body has. The id has
// to travel separately, as to_extension and decode_body show. Returns an empty vector on failure.
std::vector<std::uint8_t> encode_body(const Message& message) {
    Encoder io;
    std::visit([&](const auto& m) { fields(io, m); }, message);
    if (io.error) return {};
    // The move is written out because a member of a local object is not moved from implicitly on
    // return; without it the bytes would be copied.
    return std::move(io.out.bytes);
}

Outcome<Message> decode_body(std::uint32_t binary_id, std::span<const std::uint8_t> body) {
    c::Decoder d(body, c::Limits{}, false, true);
    auto message = Kinds<Message>::decode(binary_id, d);
    // Bytes left over mean the body does not fit the type, so a body of 20 bytes read up to 16
    // fails with `4 bytes follow the body`. The check comes after a successful decode only, so it
    // does not replace an earlier error.
    if (message && d.position != body.size())
        return failure(status::Bad_DecodingError, fmt::format("{} bytes follow the body", body.size() - d.position));
    return message;
}

opc_core::ExtensionObject to_extension(const Message& message) {
    // The id is taken from the type the message currently holds, so id and body always belong
    // together.
    const auto id = std::visit([](const auto& m) { return std::remove_cvref_t<decltype(m)>::binary_id; }, message);
    return {opc_core::NodeId{0, id}, opc_core::ExtensionObject::Binary{encode_body(message)}};
}

Outcome<Message> from_extension(const opc_core::ExtensionObject& object) {
    const auto* numeric = std::get_if<std::uint32_t>(&object.type_id.identifier);
    // Asking message_name first gives an unknown type its own status, Bad_DataTypeIdUnknown.
    // Without it the id would reach Kinds::decode and come back as Bad_ServiceUnsupported.
    if (object.type_id.namespace_index != 0 || !numeric || !message_name(*numeric))
        return failure(status::Bad_DataTypeIdUnknown, "the ExtensionObject's type id is not a known encoding id");
    if (const auto* binary = std::get_if<opc_core::ExtensionObject::Binary>(&object.body)) {
        if (!binary->bytes) return failure(status::Bad_DecodingError, "the ExtensionObject's body is null");
        return decode_body(*numeric, *binary->bytes);
    }
    if (std::holds_alternative<opc_core::Structure>(object.body)) {
        // A body opc-core decoded (or a caller built) field by field: write it out and read it
        // back typed.
        Encoder io;
        if (!io(object)) return failure(status::Bad_DecodingError, "the ExtensionObject's structure cannot be encoded");
        c::Decoder d(io.out.bytes, c::Limits{}, false, true);
        Decoder raw{d, std::nullopt};
        opc_core::ExtensionObject binary;
        if (!raw(binary)) return failure(status::Bad_DecodingError, raw.error ? raw.error->text() : "");
        // This recursion goes one level deep. Decoder gives an ExtensionObject no body, a Binary
        // or an Xml one, never a Structure, so the second call cannot enter this branch again.
        return from_extension(binary);
    }
    // Reached by an object without a body and by one with an XML body; only binary bodies have a
    // typed decoding here.
    return failure(status::Bad_DecodingError, "the ExtensionObject has no binary body");
}

// Reads just the leading id, with a decoder of its own, so the caller can still decode the same
// bytes from the start. An id that is numeric and in namespace 0 is returned even if no message
// type has it.
std::optional<std::uint32_t> peek_binary_id(std::span<const std::uint8_t> body) {
    c::Decoder d(body, c::Limits{}, false, true);
    auto id = c::read_node_id(d);
    if (!id || id->namespace_index != 0) return std::nullopt;
    if (const auto* numeric = std::get_if<std::uint32_t>(&id->identifier)) return *numeric;
    return std::nullopt;
}

std::optional<RequestHeader> peek_request_header(std::span<const std::uint8_t> body) {
    c::Decoder d(body, c::Limits{}, false, true);
    // The id is read only to step over it. The caller has to know that the message is a request:
    // the bytes of a response would be read as a RequestHeader all the same.
    if (!c::read_node_id(d)) return std::nullopt;
    RequestHeader header;
    Decoder io{d, std::nullopt};
    // Works without knowing the type, because the field lists that have a request_header put it
    // first. What comes after the header is not looked at, so a result says nothing about the rest
    // of the message.
    if (!fields(io, header)) return std::nullopt;
    return header;
}

// Reads the id, picks the type and decodes into the caller's message, so a receive loop can pass
// the same object each time. Use `into` only after success: a failure in the fields or a surplus
// of bytes is reported after it has been changed.
Outcome<void> decode_message_into(std::span<const std::uint8_t> body, Message& into) {
    c::Decoder d(body, c::Limits{}, false, true);
    auto id = c::read_node_id(d);
    if (!id) return failure(status::Bad_DecodingError, id.error().text());
    const auto* numeric = std::get_if<std::uint32_t>(&id->identifier);
    if (id->namespace_index != 0 || !numeric)
        return failure(status::Bad_ServiceUnsupported, "the message's encoding id is not known");
    auto decoded = Kinds<Message>::decode_into(*numeric, d, into);
    if (decoded && d.position != body.size())
        return failure(status::Bad_DecodingError, fmt::format("{} bytes follow the message", body.size() - d.position));
    return decoded;
}

Outcome<Message> decode_message(std::span<const std::uint8_t> body) {
    // A default-constructed variant holds its first alternative, which is replaced unless the id
    // names that very type. On failure the local message is dropped, so no half-decoded state gets
    // out.
    Message message;
    if (auto decoded = decode_message_into(body, message); !decoded) return std::unexpected(std::move(decoded.error()));
    return message;
}

const RequestHeader* request_header_of(const Message& message) {
    return std::visit(
        [](const auto& m) -> const RequestHeader* {
            // Tested at compile time for each alternative: a type without a member of this name
            // gives null. The pointer leads into `message` itself and is good only while that
            // object lives and keeps the type it holds.
            if constexpr (requires { m.request_header; }) return &m.request_header;
            return nullptr;
        },
        message);
}

const ResponseHeader* response_header_of(const Message& message) {
    return std::visit(
        [](const auto& m) -> const ResponseHeader* {
            // Goes by the member's name alone, so ServiceFault counts as well and a caller can
            // read service_result without first telling a fault from a normal response. Requests
            // give null, and the pointer has the same lifetime as the message's current content.
            if constexpr (requires { m.response_header; }) return &m.response_header;
            return nullptr;
        },
        message);
}

}  // namespace ua::wire
