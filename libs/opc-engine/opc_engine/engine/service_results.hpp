// What the request services store under a request id, and what a Browse files about the nodes of
// a connection's address space.
#pragma once

#include <opc_engine/engine/node_class.hpp>
#include <opc_engine/engine/requests.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace opc_engine::engine::shared {

// What the engine knows of one node of a server.
struct NodeInfo {
    opc_core::NodeId node;
    opc_core::QualifiedName browse_name;
    opc_core::LocalizedText display_name;
    NodeClass node_class = NodeClass::Unspecified;
    std::optional<opc_core::NodeId> type_definition;
    std::vector<opc_core::NodeId> children;  // in the server's order
    bool children_loaded = false;
    friend bool operator==(const NodeInfo&, const NodeInfo&) = default;
};

// The nodes of one connection, added or updated, never removed; `changes` moves with every
// insertion or update and once more with every successful Browse.
struct NodeInfoMap {
    std::map<opc_core::NodeId, NodeInfo> nodes;
    std::uint64_t changes = 0;
};

struct ReadValue {
    opc_core::NodeId node;
    std::uint8_t attribute = 0;
    opc_core::DataValue value;
    friend bool operator==(const ReadValue&, const ReadValue&) = default;
};

struct ReferenceRow {
    std::string reference_type;  // the type's BrowseName, else its NodeId text
    opc_core::NodeId reference_type_id;
    bool is_forward = true;
    opc_core::NodeId node;
    opc_core::QualifiedName browse_name;
    opc_core::LocalizedText display_name;
    NodeClass node_class = NodeClass::Unspecified;
    std::optional<opc_core::NodeId> type_definition;
    friend bool operator==(const ReferenceRow&, const ReferenceRow&) = default;
};

struct MethodArgument {
    std::string name;
    opc_core::NodeId data_type;
    std::int32_t value_rank = 0;
    std::vector<std::uint32_t> array_dimensions;
    std::string description;
    friend bool operator==(const MethodArgument&, const MethodArgument&) = default;
};

struct Browsed {
    opc_core::NodeId node;  // its children are in the connection's node_info
};
struct Values {
    std::vector<ReadValue> values;  // in request order
};
struct References {
    opc_core::NodeId node;
    std::vector<ReferenceRow> rows;
};
struct Written {
    std::uint32_t status = 0;
    std::optional<opc_core::DataValue> read_back;  // when asked for
};
struct Called {
    std::uint32_t status = 0;
    std::vector<std::uint32_t> input_results;
    std::vector<opc_core::Value> outputs;
};
struct MethodArguments {
    std::vector<MethodArgument> inputs;
    std::vector<MethodArgument> outputs;
};
struct HistoryPage {
    std::vector<opc_core::DataValue> values;
    std::optional<HistoryCursor> cursor;  // when the server has more
    opc_core::NodeId node;
    HistoryDetails details;
    std::uint32_t status = 0;
};
struct HistoryReleased {
    std::uint32_t status = 0;
};

// The condition method a ConditionRefresh, Acknowledge or Confirm called.
enum class ConditionMethod : std::uint8_t { ConditionRefresh = 0, Acknowledge = 1, Confirm = 2 };
struct ConditionCalled {
    std::vector<std::uint32_t> input_argument_results;
    opc_core::NodeId object;
    std::uint32_t status = 0;
    ConditionMethod method = ConditionMethod::ConditionRefresh;
};

}  // namespace opc_engine::engine::shared
