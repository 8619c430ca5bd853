// What the plug-in knows of one node of a connected server: its class, its attributes as read, its
// references as browsed, its EURange and EngineeringUnits properties, the name of a DataType that
// is not a built-in one, and the reads still outstanding for it. The requests side
// (actions/node_requests) creates an entry and appends to `pending`; the answers side
// (nodes/node_answers) fills the rest.
//
// A node's class is the engine's NodeClass, and none while the plug-in has neither read it nor
// found it in the engine's cache.
#pragma once

#include <opc_engine/engine/node_class.hpp>
#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace opc_ui::nodes {

using EngineClass = opc_engine::engine::shared::NodeClass;

// The name of a class ("Variable"; "Unspecified").
std::string_view class_name(EngineClass node_class);

inline constexpr std::uint8_t attribute_node_class = 2;
inline constexpr std::uint8_t attribute_display_name = 4;
inline constexpr std::uint8_t attribute_value = 13;
inline constexpr std::uint8_t attribute_data_type = 14;

enum class NodeRequestKind : std::uint8_t {
    NodeClass = 0,     // attribute 2 of the node
    Attributes = 1,    // the attribute list of the node's class
    References = 2,    // a Browse of the node
    Properties = 3,    // attribute 13 of the EURange and EngineeringUnits property nodes
    DataTypeName = 4,  // attribute 4 of the node's DataType node
};

// A property node and the browse name it goes under ("EURange" or "EngineeringUnits").
using PropertyNode = std::pair<opc_core::NodeId, std::string>;

struct NodeRequest {
    opc_engine::RequestId request;
    NodeRequestKind kind = NodeRequestKind::NodeClass;
    std::optional<std::chrono::steady_clock::time_point> sent_at;  // an Attributes read's
    std::vector<PropertyNode> properties;                          // a Properties read's, in request order
};

struct AttrValue {
    std::uint8_t attribute = 0;  // 1 to 27
    opc_core::DataValue value;
    friend bool operator==(const AttrValue&, const AttrValue&) = default;
};

struct ReferencesNotYet {};
struct ReferencesList {
    std::vector<opc_engine::engine::shared::ReferenceRow> rows;  // in browse order
};
struct ReferencesFailed {
    std::string text;
};
using ReferencesState = std::variant<ReferencesNotYet, ReferencesList, ReferencesFailed>;

struct NodeMeta {
    std::optional<double> read_ms;  // the round trip of the last attribute read
    ReferencesState references;
    std::vector<AttrValue> attributes;  // in the answer's order
    std::optional<std::string> error;   // why the node's read failed
    std::optional<std::string> data_type_name;
    std::map<std::string, opc_core::DataValue> properties;  // "EURange", "EngineeringUnits"
    // Why a Properties or DataTypeName read failed: the node's attributes stay shown beside it.
    std::optional<std::string> extra_failure;
    std::optional<EngineClass> node_class;  // none until read or found in the engine's cache
    std::vector<NodeRequest> pending;       // oldest first
    bool extras_requested = false;          // the property and data-type reads were decided

    // A class read, an attributes read or a references browse is still unanswered.
    bool outstanding() const {
        for (const NodeRequest& r : pending)
            if (r.kind <= NodeRequestKind::References) return true;
        return false;
    }
};

using NodeTable = std::map<opc_core::NodeId, NodeMeta>;

}  // namespace opc_ui::nodes
