#include <ua/server/namespace_zero.hpp>

#include <array>

namespace ua::server {

namespace {

using opc_core::Value;
using opc_core::Variant;
using wire::NodeClass;

struct Row {
    std::uint32_t id;
    NodeClass node_class;
    const char* name;
    std::uint32_t parent;     // 0 for none
    std::uint32_t reference;  // from the parent
    std::uint32_t type;       // the type definition; 0 for none (types)
};

constexpr std::uint32_t O = 0;
constexpr NodeClass Obj = NodeClass::Object, Var = NodeClass::Variable, Met = NodeClass::Method,
                    RefT = NodeClass::ReferenceType,
                    ObjT = NodeClass::ObjectType, VarT = NodeClass::VariableType, DatT = NodeClass::DataType;
constexpr std::uint32_t Org = 35, Sub = 45, Prop = 46, Comp = 47, Folder = 61, BaseVar = 63, PropT = 68;
constexpr std::uint32_t HasRule = 37, RuleT = 77, Mandatory = 78, Optional = 80, TwoState = 8995, CondVar = 9002;

// Parents before children: each row's parent is an earlier row.
constexpr Row rows[] = {
    {84, Obj, "Root", O, O, Folder},
    {85, Obj, "Objects", 84, Org, Folder},
    {86, Obj, "Types", 84, Org, Folder},
    {87, Obj, "Views", 84, Org, Folder},
    {88, Obj, "ObjectTypes", 86, Org, Folder},
    {89, Obj, "VariableTypes", 86, Org, Folder},
    {90, Obj, "DataTypes", 86, Org, Folder},
    {91, Obj, "ReferenceTypes", 86, Org, Folder},
    // Reference types.
    {31, RefT, "References", 91, Org, O},
    {32, RefT, "NonHierarchicalReferences", 31, Sub, O},
    {33, RefT, "HierarchicalReferences", 31, Sub, O},
    {34, RefT, "HasChild", 33, Sub, O},
    {35, RefT, "Organizes", 33, Sub, O},
    {36, RefT, "HasEventSource", 33, Sub, O},
    {48, RefT, "HasNotifier", 36, Sub, O},
    {44, RefT, "Aggregates", 34, Sub, O},
    {45, RefT, "HasSubtype", 34, Sub, O},
    {46, RefT, "HasProperty", 44, Sub, O},
    {47, RefT, "HasComponent", 44, Sub, O},
    {49, RefT, "HasOrderedComponent", 47, Sub, O},
    {37, RefT, "HasModellingRule", 32, Sub, O},
    {38, RefT, "HasEncoding", 32, Sub, O},
    {40, RefT, "HasTypeDefinition", 32, Sub, O},
    {41, RefT, "GeneratesEvent", 32, Sub, O},
    {9006, RefT, "HasCondition", 32, Sub, O},
    // Object types.
    {58, ObjT, "BaseObjectType", 88, Org, O},
    {61, ObjT, "FolderType", 58, Sub, O},
    {2004, ObjT, "ServerType", 58, Sub, O},
    {2013, ObjT, "ServerCapabilitiesType", 58, Sub, O},
    {2020, ObjT, "ServerDiagnosticsType", 58, Sub, O},
    {11564, ObjT, "OperationLimitsType", 61, Sub, O},
    {77, ObjT, "ModellingRuleType", 58, Sub, O},
    {Mandatory, Obj, "Mandatory", O, O, RuleT},
    {Optional, Obj, "Optional", O, O, RuleT},
    {2041, ObjT, "BaseEventType", 58, Sub, O},
    // The event and condition types event filters name, with the condition methods.
    {2130, ObjT, "SystemEventType", 2041, Sub, O},
    {2787, ObjT, "RefreshStartEventType", 2130, Sub, O},
    {2788, ObjT, "RefreshEndEventType", 2130, Sub, O},
    {3035, ObjT, "EventQueueOverflowEventType", 2041, Sub, O},
    {2782, ObjT, "ConditionType", 2041, Sub, O},
    {3875, Met, "ConditionRefresh", 2782, Comp, O},
    {3876, Var, "InputArguments", 3875, Prop, PropT},
    {9029, Met, "AddComment", 2782, Comp, O},
    {9030, Var, "InputArguments", 9029, Prop, PropT},
    {2881, ObjT, "AcknowledgeableConditionType", 2782, Sub, O},
    {9111, Met, "Acknowledge", 2881, Comp, O},
    {9112, Var, "InputArguments", 9111, Prop, PropT},
    {9113, Met, "Confirm", 2881, Comp, O},
    {9114, Var, "InputArguments", 9113, Prop, PropT},
    {2915, ObjT, "AlarmConditionType", 2881, Sub, O},
    {2955, ObjT, "LimitAlarmType", 2915, Sub, O},
    {9341, ObjT, "ExclusiveLimitAlarmType", 2955, Sub, O},
    {9482, ObjT, "ExclusiveLevelAlarmType", 9341, Sub, O},
    {10523, ObjT, "DiscreteAlarmType", 2915, Sub, O},
    {10637, ObjT, "OffNormalAlarmType", 10523, Sub, O},
    // Variable types.
    {62, VarT, "BaseVariableType", 89, Org, O},
    {63, VarT, "BaseDataVariableType", 62, Sub, O},
    {68, VarT, "PropertyType", 62, Sub, O},
    {2755, VarT, "StateVariableType", 63, Sub, O},
    {8995, VarT, "TwoStateVariableType", 2755, Sub, O},
    {9002, VarT, "ConditionVariableType", 63, Sub, O},
    {2138, VarT, "ServerStatusType", 63, Sub, O},
    {3051, VarT, "BuildInfoType", 63, Sub, O},
    {2150, VarT, "ServerDiagnosticsSummaryType", 63, Sub, O},
    {2365, VarT, "DataItemType", 63, Sub, O},
    {2368, VarT, "AnalogItemType", 2365, Sub, O},
    {2372, VarT, "DiscreteItemType", 2365, Sub, O},
    {11238, VarT, "MultiStateValueDiscreteType", 2372, Sub, O},
    // Data types.
    {24, DatT, "BaseDataType", 90, Org, O},
    {1, DatT, "Boolean", 24, Sub, O},
    {26, DatT, "Number", 24, Sub, O},
    {27, DatT, "Integer", 26, Sub, O},
    {28, DatT, "UInteger", 26, Sub, O},
    {2, DatT, "SByte", 27, Sub, O},
    {3, DatT, "Byte", 28, Sub, O},
    {4, DatT, "Int16", 27, Sub, O},
    {5, DatT, "UInt16", 28, Sub, O},
    {6, DatT, "Int32", 27, Sub, O},
    {7, DatT, "UInt32", 28, Sub, O},
    {8, DatT, "Int64", 27, Sub, O},
    {9, DatT, "UInt64", 28, Sub, O},
    {10, DatT, "Float", 26, Sub, O},
    {11, DatT, "Double", 26, Sub, O},
    {290, DatT, "Duration", 11, Sub, O},
    {12, DatT, "String", 24, Sub, O},
    {295, DatT, "LocaleId", 12, Sub, O},
    {13, DatT, "DateTime", 24, Sub, O},
    {294, DatT, "UtcTime", 13, Sub, O},
    {14, DatT, "Guid", 24, Sub, O},
    {15, DatT, "ByteString", 24, Sub, O},
    {16, DatT, "XmlElement", 24, Sub, O},
    {17, DatT, "NodeId", 24, Sub, O},
    {18, DatT, "ExpandedNodeId", 24, Sub, O},
    {19, DatT, "StatusCode", 24, Sub, O},
    {20, DatT, "QualifiedName", 24, Sub, O},
    {21, DatT, "LocalizedText", 24, Sub, O},
    {22, DatT, "Structure", 24, Sub, O},
    {23, DatT, "DataValue", 24, Sub, O},
    {25, DatT, "DiagnosticInfo", 24, Sub, O},
    {29, DatT, "Enumeration", 24, Sub, O},
    {852, DatT, "ServerState", 29, Sub, O},
    {296, DatT, "Argument", 22, Sub, O},
    {338, DatT, "BuildInfo", 22, Sub, O},
    {862, DatT, "ServerStatusDataType", 22, Sub, O},
    {884, DatT, "Range", 22, Sub, O},
    {887, DatT, "EUInformation", 22, Sub, O},
    {7594, DatT, "EnumValueType", 22, Sub, O},
    {8912, DatT, "TimeZoneDataType", 22, Sub, O},
    // The Server object and the variables clients read of it.
    {2253, Obj, "Server", 85, Org, 2004},
    {2254, Var, "ServerArray", 2253, Prop, PropT},
    {2255, Var, "NamespaceArray", 2253, Prop, PropT},
    {2256, Var, "ServerStatus", 2253, Comp, 2138},
    {2257, Var, "StartTime", 2256, Comp, BaseVar},
    {2258, Var, "CurrentTime", 2256, Comp, BaseVar},
    {2259, Var, "State", 2256, Comp, BaseVar},
    {2260, Var, "BuildInfo", 2256, Comp, 3051},
    {2261, Var, "ProductName", 2260, Comp, BaseVar},
    {2262, Var, "ProductUri", 2260, Comp, BaseVar},
    {2263, Var, "ManufacturerName", 2260, Comp, BaseVar},
    {2264, Var, "SoftwareVersion", 2260, Comp, BaseVar},
    {2265, Var, "BuildNumber", 2260, Comp, BaseVar},
    {2266, Var, "BuildDate", 2260, Comp, BaseVar},
    {2267, Var, "ServiceLevel", 2253, Prop, PropT},
    {2268, Obj, "ServerCapabilities", 2253, Comp, 2013},
    {2272, Var, "MinSupportedSampleRate", 2268, Prop, PropT},
    {11704, Obj, "OperationLimits", 2268, Comp, 11564},
    {11705, Var, "MaxNodesPerRead", 11704, Prop, PropT},
    {11707, Var, "MaxNodesPerWrite", 11704, Prop, PropT},
    {11709, Var, "MaxNodesPerMethodCall", 11704, Prop, PropT},
    {11710, Var, "MaxNodesPerBrowse", 11704, Prop, PropT},
    {11712, Var, "MaxNodesPerTranslateBrowsePathsToNodeIds", 11704, Prop, PropT},
    {11714, Var, "MaxMonitoredItemsPerCall", 11704, Prop, PropT},
    {12165, Var, "MaxNodesPerHistoryReadData", 11704, Prop, PropT},
    {2274, Obj, "ServerDiagnostics", 2253, Comp, 2020},
    {2275, Var, "ServerDiagnosticsSummary", 2274, Comp, 2150},
    {2277, Var, "CurrentSessionCount", 2275, Comp, BaseVar},
    {2278, Var, "CumulatedSessionCount", 2275, Comp, BaseVar},
    {2279, Var, "SecurityRejectedSessionCount", 2275, Comp, BaseVar},
    {2281, Var, "SessionTimeoutCount", 2275, Comp, BaseVar},
    {2285, Var, "CurrentSubscriptionCount", 2275, Comp, BaseVar},
    {2288, Var, "RejectedRequestsCount", 2275, Comp, BaseVar},
    {2294, Var, "EnabledFlag", 2274, Prop, PropT},
};

// The fields of the event and condition types, as the instance declarations clients browse to
// build their event filters: each a variable of `data_type` under `parent` with its modelling
// rule. Parents before children.
struct Declaration {
    std::uint32_t id;
    const char* name;
    std::uint32_t parent;
    std::uint32_t reference;
    std::uint32_t type;
    std::uint32_t data_type;
    std::uint32_t rule;
};

constexpr std::uint32_t Bool = 1, UInt16 = 5, String = 12, ByteString = 15, NodeIdT = 17, Status = 19, Text = 21,
                        Double = 11, UtcTime = 294, TimeZone = 8912;

constexpr Declaration declarations[] = {
    {2042, "EventId", 2041, Prop, PropT, ByteString, Mandatory},
    {2043, "EventType", 2041, Prop, PropT, NodeIdT, Mandatory},
    {2044, "SourceNode", 2041, Prop, PropT, NodeIdT, Mandatory},
    {2045, "SourceName", 2041, Prop, PropT, String, Mandatory},
    {2046, "Time", 2041, Prop, PropT, UtcTime, Mandatory},
    {2047, "ReceiveTime", 2041, Prop, PropT, UtcTime, Mandatory},
    {3190, "LocalTime", 2041, Prop, PropT, TimeZone, Optional},
    {2050, "Message", 2041, Prop, PropT, Text, Mandatory},
    {2051, "Severity", 2041, Prop, PropT, UInt16, Mandatory},
    // ConditionType.
    {11112, "ConditionClassId", 2782, Prop, PropT, NodeIdT, Mandatory},
    {11113, "ConditionClassName", 2782, Prop, PropT, Text, Mandatory},
    {9009, "ConditionName", 2782, Prop, PropT, String, Mandatory},
    {9010, "BranchId", 2782, Prop, PropT, NodeIdT, Mandatory},
    {3874, "Retain", 2782, Prop, PropT, Bool, Mandatory},
    {9011, "EnabledState", 2782, Comp, TwoState, Text, Mandatory},
    {9012, "Id", 9011, Prop, PropT, Bool, Mandatory},
    {9016, "TransitionTime", 9011, Prop, PropT, UtcTime, Optional},
    {9020, "Quality", 2782, Comp, CondVar, Status, Mandatory},
    {9021, "SourceTimestamp", 9020, Prop, PropT, UtcTime, Mandatory},
    {9022, "LastSeverity", 2782, Comp, CondVar, UInt16, Mandatory},
    {9023, "SourceTimestamp", 9022, Prop, PropT, UtcTime, Mandatory},
    {9024, "Comment", 2782, Comp, CondVar, Text, Mandatory},
    {9025, "SourceTimestamp", 9024, Prop, PropT, UtcTime, Mandatory},
    {9026, "ClientUserId", 2782, Prop, PropT, String, Mandatory},
    // AcknowledgeableConditionType.
    {9093, "AckedState", 2881, Comp, TwoState, Text, Mandatory},
    {9094, "Id", 9093, Prop, PropT, Bool, Mandatory},
    {9098, "TransitionTime", 9093, Prop, PropT, UtcTime, Optional},
    {9102, "ConfirmedState", 2881, Comp, TwoState, Text, Optional},
    {9103, "Id", 9102, Prop, PropT, Bool, Mandatory},
    {9107, "TransitionTime", 9102, Prop, PropT, UtcTime, Optional},
    // AlarmConditionType.
    {9160, "ActiveState", 2915, Comp, TwoState, Text, Mandatory},
    {9161, "Id", 9160, Prop, PropT, Bool, Mandatory},
    {9165, "TransitionTime", 9160, Prop, PropT, UtcTime, Optional},
    {11120, "InputNode", 2915, Prop, PropT, NodeIdT, Mandatory},
    {9215, "SuppressedOrShelved", 2915, Prop, PropT, Bool, Mandatory},
    // LimitAlarmType.
    {11124, "HighHighLimit", 2955, Prop, PropT, Double, Optional},
    {11125, "HighLimit", 2955, Prop, PropT, Double, Optional},
    {11126, "LowLimit", 2955, Prop, PropT, Double, Optional},
    {11127, "LowLowLimit", 2955, Prop, PropT, Double, Optional},
};

void add_declarations(AddressSpace& space) {
    for (const Declaration& d : declarations) {
        Node node;
        node.id = ns0(d.id);
        node.node_class = NodeClass::Variable;
        node.browse_name = {0, std::string(d.name)};
        node.display_name = {std::nullopt, std::string(d.name)};
        node.data_type = ns0(d.data_type);
        space.insert(std::move(node));
        space.add_reference(ns0(d.parent), ns0(d.reference), ns0(d.id));
        space.add_reference(ns0(d.id), ns0(id::HasTypeDefinition), ns0(d.type));
        space.add_reference(ns0(d.id), ns0(HasRule), ns0(d.rule));
    }
}

opc_core::DataValue good(Value value) {
    opc_core::DataValue out;
    out.value = std::move(value);
    return out;
}

Value strings(const std::vector<std::string>& texts) {
    std::vector<Variant> values;
    for (const auto& text : texts) values.emplace_back(opc_core::NullableString(text));
    return opc_core::VariantArray{opc_core::BuiltinType::String, std::move(values), std::nullopt};
}

Value text(const opc_core::NullableString& s) { return Variant(s); }

void set(AddressSpace& space, std::uint32_t id, std::uint32_t data_type, Value value) {
    Node* node = space.find(ns0(id));
    node->data_type = ns0(data_type);
    node->value_rank = value.array() ? 1 : -1;
    node->value = good(std::move(value));
}

void set_live(AddressSpace& space, std::uint32_t id, std::uint32_t data_type, std::function<Value()> make) {
    Node* node = space.find(ns0(id));
    node->data_type = ns0(data_type);
    node->value_rank = -1;
    node->live_value = [make = std::move(make)] { return good(make()); };
}

}  // namespace

void add_namespace_zero(AddressSpace& space, const ServerFacts& facts, std::function<std::int64_t()> utc_now,
                        const ServerCounters& counters) {
    space.register_namespace(facts.application_uri);
    for (const Row& row : rows) {
        Node node;
        node.id = ns0(row.id);
        node.node_class = row.node_class;
        node.browse_name = {0, std::string(row.name)};
        node.display_name = {std::nullopt, std::string(row.name)};
        node.is_abstract = row.node_class == ObjT && (row.id == 58 || row.id == 2041);
        space.insert(std::move(node));
    }
    // References only once every node is in: a reference to a node not yet inserted (the folders'
    // FolderType, the argument properties' PropertyType come later in the table) would be dropped.
    for (const Row& row : rows) {
        if (row.parent) space.add_reference(ns0(row.parent), ns0(row.reference), ns0(row.id));
        if (row.type) space.add_reference(ns0(row.id), ns0(id::HasTypeDefinition), ns0(row.type));
    }
    add_declarations(space);
    // The server can be asked for events; hierarchies and symmetry as the standard defines them.
    space.find(ns0(2253))->event_notifier = 1;
    for (std::uint32_t abstract_type : {31u, 32u, 33u, 34u, 36u, 44u})
        space.find(ns0(abstract_type))->is_abstract = true;

    const auto& build = facts.build_info;
    set(space, 2254, 12, strings({facts.application_uri}));
    set_live(space, 2255, 12, [&space] { return strings(space.namespaces()); });
    space.find(ns0(2255))->value_rank = 1;
    space.find(ns0(2254))->value_rank = 1;
    set(space, 2257, 294, Variant(opc_core::DateTime{facts.start_time}));
    set_live(space, 2258, 294, [utc_now] { return Variant(opc_core::DateTime{utc_now()}); });
    set(space, 2259, 852, Variant(std::int32_t{0}));  // Running
    set(space, 2261, 12, text(build.product_name));
    set(space, 2262, 12, text(build.product_uri));
    set(space, 2263, 12, text(build.manufacturer_name));
    set(space, 2264, 12, text(build.software_version));
    set(space, 2265, 12, text(build.build_number));
    set(space, 2266, 294, Variant(build.build_date));
    set_live(space, 2256, 862, [facts, utc_now] {
        wire::ServerStatusDataType status;
        status.start_time = {facts.start_time};
        status.current_time = {utc_now()};
        status.build_info = facts.build_info;
        return Variant(opc_core::Box<opc_core::ExtensionObject>(wire::to_extension(status)));
    });
    set_live(space, 2260, 338, [build] {
        return Variant(opc_core::Box<opc_core::ExtensionObject>(wire::to_extension(build)));
    });
    set(space, 2267, 3, Variant(std::uint8_t{255}));
    set(space, 2272, 290, Variant(facts.min_supported_sample_rate));
    const auto& l = facts.limits;
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 7> limits{{{11705, l.max_nodes_per_read},
                                                                         {11707, l.max_nodes_per_write},
                                                                         {11709, l.max_nodes_per_method_call},
                                                                         {11710, l.max_nodes_per_browse},
                                                                         {11712, l.max_nodes_per_translate},
                                                                         {11714, l.max_monitored_items_per_call},
                                                                         {12165, l.max_nodes_per_history_read_data}}};
    for (const auto& [node, limit] : limits) set(space, node, 7, Variant(limit));
    const std::array<std::pair<std::uint32_t, const std::uint32_t*>, 6> summary{{
        {2277, &counters.current_sessions},
        {2278, &counters.cumulated_sessions},
        {2279, &counters.security_rejected_sessions},
        {2281, &counters.session_timeouts},
        {2285, &counters.current_subscriptions},
        {2288, &counters.rejected_requests},
    }};
    for (const auto& [node, counter] : summary) set_live(space, node, 7, [counter] { return Variant(*counter); });
    set(space, 2294, 1, Variant(true));

    // The condition methods' arguments; node managers answer the calls.
    auto argument = [](const char* name, std::uint32_t type) {
        wire::Argument a{std::string(name), ns0(type), -1, {}, {}};
        return Variant(opc_core::Box<opc_core::ExtensionObject>(wire::to_extension(a)));
    };
    auto arguments = [](std::vector<Variant> list) {
        return Value(opc_core::VariantArray{opc_core::BuiltinType::ExtensionObject, std::move(list), std::nullopt});
    };
    set(space, 3876, 296, arguments({argument("SubscriptionId", 7)}));
    for (std::uint32_t property : {9030u, 9112u, 9114u})
        set(space, property, 296, arguments({argument("EventId", 15), argument("Comment", 21)}));
    for (std::uint32_t method : {3875u, 9029u, 9111u, 9113u}) {
        Node* node = space.find(ns0(method));
        node->executable = node->user_executable = true;
    }
}

}  // namespace ua::server
