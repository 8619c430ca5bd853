// Monitored items, subscription changes, republishing, path translation, history and the data
// types the engine reads (OPC 10000-4 §5.8.4, §5.10.2, §5.12, §5.13, OPC 10000-5 §12, OPC 10000-8
// §5.6). Included by services.hpp after the headers and the notification message.
#pragma once

namespace ua::wire {

// Holds plain data for the monitored item, subscription, browse path and history services, with no
// behaviour beyond default values. Requests open with a RequestHeader and responses with a
// ResponseHeader; those messages, and the structures that can travel on their own in an
// ExtensionObject, carry a binary_id and a type_name, while parts that occur only inside a message
// have neither. Members stand in the order of the OPC UA binary encoding, so moving one matters to
// code that follows that order. Lists of results answer the request's list position by position.
enum class MonitoringMode : std::int32_t { Disabled = 0, Sampling = 1, Reporting = 2 };
enum class ServerState : std::int32_t {
    Running = 0, Failed = 1, NoConfiguration = 2, Suspended = 3, Shutdown = 4, Test = 5, CommunicationFault = 6,
    Unknown = 7
};

struct MonitoringParameters {
    std::uint32_t client_handle = 0;
    // In milliseconds. 0 asks for the fastest rate the server can manage, and a negative value for
    // the subscription's publishing interval.
    double sampling_interval = 0;
    opc_core::ExtensionObject filter;
    std::uint32_t queue_size = 0;
    // Decides what a full queue loses. With 1, 2, 3 queued in a queue of three and 4 arriving,
    // true leaves 2, 3, 4 and false leaves 1, 2, 4.
    bool discard_oldest = false;
};

struct MonitoredItemCreateRequest {
    ReadValueId item_to_monitor;
    MonitoringMode monitoring_mode = MonitoringMode::Reporting;
    MonitoringParameters requested_parameters;
};

// The status concerns this one item, so some items can fail while others are created. The id and
// the revised values mean something only when the status is good.
struct MonitoredItemCreateResult {
    std::uint32_t status_code = 0;
    std::uint32_t monitored_item_id = 0;
    double revised_sampling_interval = 0;
    std::uint32_t revised_queue_size = 0;
    opc_core::ExtensionObject filter_result;
};

// Names the item by the id from its creation. Neither the monitored node nor the monitoring mode
// can be changed this way.
struct MonitoredItemModifyRequest {
    std::uint32_t monitored_item_id = 0;
    MonitoringParameters requested_parameters;
};

struct MonitoredItemModifyResult {
    std::uint32_t status_code = 0;
    double revised_sampling_interval = 0;
    std::uint32_t revised_queue_size = 0;
    opc_core::ExtensionObject filter_result;
};

// One hop of a path: from the current node, follow references of the given type, backwards if
// is_inverse, to nodes whose browse name is target_name.
struct RelativePathElement {
    opc_core::NodeId reference_type_id;
    bool is_inverse = false;
    bool include_subtypes = false;
    opc_core::QualifiedName target_name;
};

struct RelativePath {
    std::vector<RelativePathElement> elements;
};

struct BrowsePath {
    opc_core::NodeId starting_node;
    RelativePath relative_path;
};

struct BrowsePathTarget {
    opc_core::ExpandedNodeId target_id;
    // 4294967295 says the whole path was followed. Any other value is the index of the first
    // element left over, with the target lying in another server: 2 in a path of three leaves the
    // last element. The default of 0 therefore does not mean finished and has to be set.
    std::uint32_t remaining_path_index = 0;
};

struct BrowsePathResult {
    std::uint32_t status_code = 0;
    // More than one target is possible, since several nodes below the same parent can share a
    // browse name.
    std::vector<BrowsePathTarget> targets;
};

struct HistoryReadValueId {
    opc_core::NodeId node_id;
    NullableString index_range;
    opc_core::QualifiedName data_encoding;
    // Null on the first read; later reads pass back what the previous HistoryReadResult gave for
    // this node.
    NullableByteString continuation_point;
};

struct HistoryReadResult {
    std::uint32_t status_code = 0;
    // Null when there is nothing more to read for the node.
    NullableByteString continuation_point;
    // For a raw read this wraps a HistoryData.
    opc_core::ExtensionObject history_data;
};

struct BuildInfo {
    static constexpr std::uint32_t binary_id = 340;
    static constexpr std::string_view type_name = "BuildInfo";
    NullableString product_uri;
    NullableString manufacturer_name;
    NullableString product_name;
    NullableString software_version;
    NullableString build_number;
    DateTime build_date;
};

struct CreateMonitoredItemsRequest {
    static constexpr std::uint32_t binary_id = 751;
    static constexpr std::string_view type_name = "CreateMonitoredItemsRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    TimestampsToReturn timestamps_to_return = TimestampsToReturn::Both;
    std::vector<MonitoredItemCreateRequest> items_to_create;
};

struct CreateMonitoredItemsResponse {
    static constexpr std::uint32_t binary_id = 754;
    static constexpr std::string_view type_name = "CreateMonitoredItemsResponse";
    ResponseHeader response_header;
    std::vector<MonitoredItemCreateResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct ModifyMonitoredItemsRequest {
    static constexpr std::uint32_t binary_id = 763;
    static constexpr std::string_view type_name = "ModifyMonitoredItemsRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    TimestampsToReturn timestamps_to_return = TimestampsToReturn::Both;
    std::vector<MonitoredItemModifyRequest> items_to_modify;
};

struct ModifyMonitoredItemsResponse {
    static constexpr std::uint32_t binary_id = 766;
    static constexpr std::string_view type_name = "ModifyMonitoredItemsResponse";
    ResponseHeader response_header;
    std::vector<MonitoredItemModifyResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct DeleteMonitoredItemsRequest {
    static constexpr std::uint32_t binary_id = 781;
    static constexpr std::string_view type_name = "DeleteMonitoredItemsRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    std::vector<std::uint32_t> monitored_item_ids;
};

struct DeleteMonitoredItemsResponse {
    static constexpr std::uint32_t binary_id = 784;
    static constexpr std::string_view type_name = "DeleteMonitoredItemsResponse";
    ResponseHeader response_header;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

// The server may adjust the requested timing, so the values that hold are those in the response.
// Both counts are in publishing intervals: at 1000 ms, a keep-alive count of 10 means a message at
// least about every 10 seconds, and a lifetime count of 30 lets the subscription expire after
// about 30 seconds without a Publish request. The lifetime has to be at least three times the
// keep-alive count.
struct ModifySubscriptionRequest {
    static constexpr std::uint32_t binary_id = 793;
    static constexpr std::string_view type_name = "ModifySubscriptionRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    double requested_publishing_interval = 0;
    std::uint32_t requested_lifetime_count = 0;
    std::uint32_t requested_max_keep_alive_count = 0;
    // 0 means no limit.
    std::uint32_t max_notifications_per_publish = 0;
    std::uint8_t priority = 0;
};

struct ModifySubscriptionResponse {
    static constexpr std::uint32_t binary_id = 796;
    static constexpr std::string_view type_name = "ModifySubscriptionResponse";
    ResponseHeader response_header;
    double revised_publishing_interval = 0;
    std::uint32_t revised_lifetime_count = 0;
    std::uint32_t revised_max_keep_alive_count = 0;
};

struct SetPublishingModeRequest {
    static constexpr std::uint32_t binary_id = 799;
    static constexpr std::string_view type_name = "SetPublishingModeRequest";
    RequestHeader request_header;
    // One value for all the listed subscriptions. Switching publishing off stops the
    // notifications, but not the sampling or the keep-alive messages.
    bool publishing_enabled = false;
    std::vector<std::uint32_t> subscription_ids;
};

struct SetPublishingModeResponse {
    static constexpr std::uint32_t binary_id = 802;
    static constexpr std::string_view type_name = "SetPublishingModeResponse";
    ResponseHeader response_header;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct RepublishRequest {
    static constexpr std::uint32_t binary_id = 832;
    static constexpr std::string_view type_name = "RepublishRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    // The number of the notification message that was missed. The server can resend it only while
    // it still keeps it, which ends once the client acknowledges it.
    std::uint32_t retransmit_sequence_number = 0;
};

struct RepublishResponse {
    static constexpr std::uint32_t binary_id = 835;
    static constexpr std::string_view type_name = "RepublishResponse";
    ResponseHeader response_header;
    NotificationMessage notification_message;
};

struct TranslateBrowsePathsToNodeIdsRequest {
    static constexpr std::uint32_t binary_id = 554;
    static constexpr std::string_view type_name = "TranslateBrowsePathsToNodeIdsRequest";
    RequestHeader request_header;
    std::vector<BrowsePath> browse_paths;
};

struct TranslateBrowsePathsToNodeIdsResponse {
    static constexpr std::uint32_t binary_id = 557;
    static constexpr std::string_view type_name = "TranslateBrowsePathsToNodeIdsResponse";
    ResponseHeader response_header;
    std::vector<BrowsePathResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct HistoryReadRequest {
    static constexpr std::uint32_t binary_id = 664;
    static constexpr std::string_view type_name = "HistoryReadRequest";
    RequestHeader request_header;
    // Selects the kind of read; ReadRawModifiedDetails is the one defined here.
    opc_core::ExtensionObject history_read_details;
    TimestampsToReturn timestamps_to_return = TimestampsToReturn::Both;
    // When true, the continuation points in nodes_to_read are freed and no data is returned.
    bool release_continuation_points = false;
    std::vector<HistoryReadValueId> nodes_to_read;
};

struct HistoryReadResponse {
    static constexpr std::uint32_t binary_id = 667;
    static constexpr std::string_view type_name = "HistoryReadResponse";
    ResponseHeader response_header;
    std::vector<HistoryReadResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

// At least two of start time, end time and value count have to be given. An end before the start
// asks for the values in reverse order.
struct ReadRawModifiedDetails {
    static constexpr std::uint32_t binary_id = 649;
    static constexpr std::string_view type_name = "ReadRawModifiedDetails";
    bool is_read_modified = false;
    DateTime start_time;
    DateTime end_time;
    // 0 means no limit on the count, so the two times must then bound the read.
    std::uint32_t num_values_per_node = 0;
    bool return_bounds = false;
};

struct HistoryData {
    static constexpr std::uint32_t binary_id = 658;
    static constexpr std::string_view type_name = "HistoryData";
    std::vector<opc_core::DataValue> data_values;
};

struct Argument {
    static constexpr std::uint32_t binary_id = 298;
    static constexpr std::string_view type_name = "Argument";
    NullableString name;
    opc_core::NodeId data_type;
    // -1 is a scalar and a positive value the exact number of dimensions. The default of 0 means
    // an array of one or more dimensions, so a scalar argument has to set -1.
    std::int32_t value_rank = 0;
    // One length per dimension, where 0 leaves that length open; empty for a scalar.
    std::vector<std::uint32_t> array_dimensions;
    opc_core::LocalizedText description;
};

struct ServerStatusDataType {
    static constexpr std::uint32_t binary_id = 864;
    static constexpr std::string_view type_name = "ServerStatusDataType";
    DateTime start_time;
    DateTime current_time;
    ServerState state = ServerState::Running;
    BuildInfo build_info;
    // Has a meaning only while the state is Shutdown, as does the reason.
    std::uint32_t seconds_till_shutdown = 0;
    opc_core::LocalizedText shutdown_reason;
};

struct EUInformation {
    static constexpr std::uint32_t binary_id = 889;
    static constexpr std::string_view type_name = "EUInformation";
    NullableString namespace_uri;
    // Identifies the unit only together with namespace_uri, which says whose numbering it is;
    // display_name is the text for people.
    std::int32_t unit_id = 0;
    opc_core::LocalizedText display_name;
    opc_core::LocalizedText description;
};

// Both ends start at 0, so a default Range is a single point and not an unbounded one.
struct Range {
    static constexpr std::uint32_t binary_id = 886;
    static constexpr std::string_view type_name = "Range";
    double low = 0;
    double high = 0;
};

}  // namespace ua::wire
