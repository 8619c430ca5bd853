// The session, attribute, view, method and subscription service structures (OPC 10000-4 §5.6,
// §5.8 to §5.11, §5.13) and the identity tokens of ActivateSession (§7.36). Included by
// services.hpp, whose registry holds them.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ua::wire {

// Plain value structures that the request and response messages of services.hpp are built from: a
// request carries a list of operation items, and its response carries a list of results. Apart
// from the identity tokens they have no encoding id of their own, so they travel as fields of a
// message. The tokens carry `binary_id` and `type_name`, which make them members of the Message
// variant, and from_extension_as names the expected type by `type_name` when it fails.
struct RequestHeader;
struct ResponseHeader;

enum class TimestampsToReturn : std::int32_t { Source = 0, Server = 1, Both = 2, Neither = 3, Invalid = 4 };
enum class BrowseDirection : std::int32_t { Forward = 0, Inverse = 1, Both = 2, Invalid = 3 };
// The values are distinct powers of two so that several classes fit in one mask: Object and
// Variable together are 1 | 2 = 3.
enum class NodeClass : std::int32_t {
    Unspecified = 0, Object = 1, Variable = 2, Method = 4, ObjectType = 8, VariableType = 16,
    ReferenceType = 32, DataType = 64, View = 128
};

struct SignatureData {
    opc_core::NullableString algorithm;
    opc_core::NullableByteString signature;
};

struct SignedSoftwareCertificate {
    opc_core::NullableByteString certificate_data;
    opc_core::NullableByteString signature;
};

struct AnonymousIdentityToken {
    static constexpr std::uint32_t binary_id = 321;
    static constexpr std::string_view type_name = "AnonymousIdentityToken";
    opc_core::NullableString policy_id;
};

struct UserNameIdentityToken {
    static constexpr std::uint32_t binary_id = 324;
    static constexpr std::string_view type_name = "UserNameIdentityToken";
    opc_core::NullableString policy_id;
    opc_core::NullableString user_name;
    // Bytes rather than text, since the password may be sent encrypted; `encryption_algorithm`
    // then names how.
    opc_core::NullableByteString password;
    opc_core::NullableString encryption_algorithm;
};

struct X509IdentityToken {
    static constexpr std::uint32_t binary_id = 327;
    static constexpr std::string_view type_name = "X509IdentityToken";
    opc_core::NullableString policy_id;
    opc_core::NullableByteString certificate_data;
};

struct ReadValueId {
    opc_core::NodeId node_id;
    std::uint32_t attribute_id = 13;
    opc_core::NullableString index_range;
    opc_core::QualifiedName data_encoding;
};

struct WriteValue {
    opc_core::NodeId node_id;
    std::uint32_t attribute_id = 13;
    opc_core::NullableString index_range;
    opc_core::DataValue value;
};

struct ViewDescription {
    opc_core::NodeId view_id;
    opc_core::DateTime timestamp;
    std::uint32_t view_version = 0;
};

struct BrowseDescription {
    opc_core::NodeId node_id;
    BrowseDirection browse_direction = BrowseDirection::Forward;
    opc_core::NodeId reference_type_id;
    bool include_subtypes = true;
    std::uint32_t node_class_mask = 0;
    // A bit mask: 63 is 1+2+4+8+16+32, so the six lowest bits are set by default.
    std::uint32_t result_mask = 63;
};

struct ReferenceDescription {
    opc_core::NodeId reference_type_id;
    bool is_forward = true;
    opc_core::ExpandedNodeId node_id;
    opc_core::QualifiedName browse_name;
    opc_core::LocalizedText display_name;
    NodeClass node_class = NodeClass::Unspecified;
    opc_core::ExpandedNodeId type_definition;
};

struct BrowseResult {
    std::uint32_t status_code = 0;
    // When the references did not all fit, this is handed back in
    // BrowseNextRequest::continuation_points to fetch the rest.
    opc_core::NullableByteString continuation_point;
    std::vector<ReferenceDescription> references;
};

struct CallMethodRequest {
    opc_core::NodeId object_id;
    opc_core::NodeId method_id;
    // Null (length -1 on the wire) when the call has no inputs: some servers take an empty array
    // for a list of inputs that is there but short. Both forms are read.
    std::optional<std::vector<opc_core::Value>> input_arguments;

    // Gives null and empty arguments the same empty span; a caller that must tell them apart reads
    // `input_arguments` itself. The span does not own the values: it dangles once the request is
    // destroyed or its vector is replaced or reallocated.
    std::span<const opc_core::Value> inputs() const {
        if (!input_arguments) return {};
        return *input_arguments;
    }
};

struct CallMethodResult {
    // The outcome of this one call; the service as a whole reports through
    // ResponseHeader::service_result.
    std::uint32_t status_code = 0;
    std::vector<std::uint32_t> input_argument_results;
    std::vector<opc_core::DiagnosticInfo> input_argument_diagnostic_infos;
    std::vector<opc_core::Value> output_arguments;
};

// Both numbers are needed because each subscription counts its own sequence: message 5 of one
// subscription is not message 5 of another.
struct SubscriptionAcknowledgement {
    std::uint32_t subscription_id = 0;
    std::uint32_t sequence_number = 0;
};

struct NotificationMessage {
    std::uint32_t sequence_number = 0;
    opc_core::DateTime publish_time;
    // Each entry wraps a notification structure, such as DataChangeNotification, which
    // from_extension unpacks by its encoding id.
    std::vector<opc_core::ExtensionObject> notification_data;
};

}  // namespace ua::wire
