// Event filters and their operands (OPC 10000-4 §7.7, §7.22.3), data-change filters, the
// monitoring-mode and triggering services, the notifications a Publish
// response carries (§7.25), subscription transfer (§5.13.7), processed history reads (OPC
// 10000-11 §6.4.4) and EnumValueType (OPC 10000-3 §8.40). The filters, operands, notifications
// and history details travel inside ExtensionObjects: `from_extension` in services.hpp turns them
// into these structures through the registry. Included by services.hpp after more_services.hpp.
#pragma once

namespace ua::wire {

enum class FilterOperator : std::int32_t {
    Equals = 0, IsNull = 1, GreaterThan = 2, LessThan = 3, GreaterThanOrEqual = 4, LessThanOrEqual = 5, Like = 6,
    Not = 7, Between = 8, InList = 9, And = 10, Or = 11, Cast = 12, InView = 13, OfType = 14, RelatedTo = 15,
    BitwiseAnd = 16, BitwiseOr = 17
};

// One element of a where clause; its operands are ExtensionObjects holding an ElementOperand,
// LiteralOperand, AttributeOperand or SimpleAttributeOperand.
struct ContentFilterElement {
    static constexpr std::uint32_t binary_id = 585;
    static constexpr std::string_view type_name = "ContentFilterElement";
    FilterOperator filter_operator = FilterOperator::Equals;
    std::vector<opc_core::ExtensionObject> filter_operands;
};

struct ContentFilter {
    static constexpr std::uint32_t binary_id = 588;
    static constexpr std::string_view type_name = "ContentFilter";
    std::vector<ContentFilterElement> elements;
};

struct ElementOperand {
    static constexpr std::uint32_t binary_id = 594;
    static constexpr std::string_view type_name = "ElementOperand";
    std::uint32_t index = 0;
};

struct LiteralOperand {
    static constexpr std::uint32_t binary_id = 597;
    static constexpr std::string_view type_name = "LiteralOperand";
    opc_core::Value value;
};

struct AttributeOperand {
    static constexpr std::uint32_t binary_id = 600;
    static constexpr std::string_view type_name = "AttributeOperand";
    opc_core::NodeId node_id;
    NullableString alias;
    RelativePath browse_path;
    std::uint32_t attribute_id = 13;
    NullableString index_range;
};

struct SimpleAttributeOperand {
    static constexpr std::uint32_t binary_id = 603;
    static constexpr std::string_view type_name = "SimpleAttributeOperand";
    opc_core::NodeId type_definition_id;
    std::vector<opc_core::QualifiedName> browse_path;
    std::uint32_t attribute_id = 13;
    NullableString index_range;
};

struct ContentFilterElementResult {
    static constexpr std::uint32_t binary_id = 606;
    static constexpr std::string_view type_name = "ContentFilterElementResult";
    std::uint32_t status_code = 0;
    std::vector<std::uint32_t> operand_status_codes;
    std::vector<opc_core::DiagnosticInfo> operand_diagnostic_infos;
};

struct ContentFilterResult {
    static constexpr std::uint32_t binary_id = 609;
    static constexpr std::string_view type_name = "ContentFilterResult";
    std::vector<ContentFilterElementResult> element_results;
    std::vector<opc_core::DiagnosticInfo> element_diagnostic_infos;
};

struct EventFilter {
    static constexpr std::uint32_t binary_id = 727;
    static constexpr std::string_view type_name = "EventFilter";
    std::vector<SimpleAttributeOperand> select_clauses;
    ContentFilter where_clause;
};

struct EventFilterResult {
    static constexpr std::uint32_t binary_id = 736;
    static constexpr std::string_view type_name = "EventFilterResult";
    std::vector<std::uint32_t> select_clause_results;
    std::vector<opc_core::DiagnosticInfo> select_clause_diagnostic_infos;
    ContentFilterResult where_clause_result;
};

// The filter of a data item: which changes report, and the band within which a value change is
// no change (absolute, or a percentage of the variable's EURange).
enum class DataChangeTrigger : std::int32_t { Status = 0, StatusValue = 1, StatusValueTimestamp = 2 };
enum class DeadbandType : std::uint32_t { None = 0, Absolute = 1, Percent = 2 };

struct DataChangeFilter {
    static constexpr std::uint32_t binary_id = 724;
    static constexpr std::string_view type_name = "DataChangeFilter";
    DataChangeTrigger trigger = DataChangeTrigger::StatusValue;
    std::uint32_t deadband_type = 0;  // a DeadbandType, kept raw so that an unknown one can be refused
    double deadband_value = 0;
};

struct SetMonitoringModeRequest {
    static constexpr std::uint32_t binary_id = 769;
    static constexpr std::string_view type_name = "SetMonitoringModeRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    MonitoringMode monitoring_mode = MonitoringMode::Reporting;
    std::vector<std::uint32_t> monitored_item_ids;
};

struct SetMonitoringModeResponse {
    static constexpr std::uint32_t binary_id = 772;
    static constexpr std::string_view type_name = "SetMonitoringModeResponse";
    ResponseHeader response_header;
    std::vector<std::uint32_t> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct SetTriggeringRequest {
    static constexpr std::uint32_t binary_id = 775;
    static constexpr std::string_view type_name = "SetTriggeringRequest";
    RequestHeader request_header;
    std::uint32_t subscription_id = 0;
    std::uint32_t triggering_item_id = 0;
    std::vector<std::uint32_t> links_to_add;
    std::vector<std::uint32_t> links_to_remove;
};

struct SetTriggeringResponse {
    static constexpr std::uint32_t binary_id = 778;
    static constexpr std::string_view type_name = "SetTriggeringResponse";
    ResponseHeader response_header;
    std::vector<std::uint32_t> add_results;
    std::vector<opc_core::DiagnosticInfo> add_diagnostic_infos;
    std::vector<std::uint32_t> remove_results;
    std::vector<opc_core::DiagnosticInfo> remove_diagnostic_infos;
};

struct MonitoredItemNotification {
    static constexpr std::uint32_t binary_id = 808;
    static constexpr std::string_view type_name = "MonitoredItemNotification";
    std::uint32_t client_handle = 0;
    opc_core::DataValue value;
};

struct DataChangeNotification {
    static constexpr std::uint32_t binary_id = 811;
    static constexpr std::string_view type_name = "DataChangeNotification";
    std::vector<MonitoredItemNotification> monitored_items;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct StatusChangeNotification {
    static constexpr std::uint32_t binary_id = 820;
    static constexpr std::string_view type_name = "StatusChangeNotification";
    std::uint32_t status = 0;
    opc_core::DiagnosticInfo diagnostic_info;
};

struct EventFieldList {
    static constexpr std::uint32_t binary_id = 919;
    static constexpr std::string_view type_name = "EventFieldList";
    std::uint32_t client_handle = 0;
    std::vector<opc_core::Value> event_fields;
};

struct EventNotificationList {
    static constexpr std::uint32_t binary_id = 916;
    static constexpr std::string_view type_name = "EventNotificationList";
    std::vector<EventFieldList> events;
};

struct TransferResult {
    static constexpr std::uint32_t binary_id = 838;
    static constexpr std::string_view type_name = "TransferResult";
    std::uint32_t status_code = 0;
    std::vector<std::uint32_t> available_sequence_numbers;
};

struct TransferSubscriptionsRequest {
    static constexpr std::uint32_t binary_id = 841;
    static constexpr std::string_view type_name = "TransferSubscriptionsRequest";
    RequestHeader request_header;
    std::vector<std::uint32_t> subscription_ids;
    bool send_initial_values = false;
};

struct TransferSubscriptionsResponse {
    static constexpr std::uint32_t binary_id = 844;
    static constexpr std::string_view type_name = "TransferSubscriptionsResponse";
    ResponseHeader response_header;
    std::vector<TransferResult> results;
    std::vector<opc_core::DiagnosticInfo> diagnostic_infos;
};

struct AggregateConfiguration {
    static constexpr std::uint32_t binary_id = 950;
    static constexpr std::string_view type_name = "AggregateConfiguration";
    bool use_server_capabilities_defaults = true;
    bool treat_uncertain_as_bad = false;
    std::uint8_t percent_data_bad = 100;
    std::uint8_t percent_data_good = 100;
    bool use_sloped_extrapolation = false;
};

struct ReadProcessedDetails {
    static constexpr std::uint32_t binary_id = 652;
    static constexpr std::string_view type_name = "ReadProcessedDetails";
    DateTime start_time;
    DateTime end_time;
    double processing_interval = 0;  // ms
    std::vector<opc_core::NodeId> aggregate_type;
    AggregateConfiguration aggregate_configuration;
};

struct EnumValueType {
    static constexpr std::uint32_t binary_id = 8251;
    static constexpr std::string_view type_name = "EnumValueType";
    std::int64_t value = 0;
    opc_core::LocalizedText display_name;
    opc_core::LocalizedText description;
};

}  // namespace ua::wire
