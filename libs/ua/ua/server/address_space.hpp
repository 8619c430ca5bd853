// The server's in-memory address space: nodes with their attributes and references (both
// directions kept), the namespace table, and the reference-type hierarchy Browse filters by.
// Node managers (node_manager.hpp) add nodes to it and answer Write, Call and HistoryRead for the
// nodes they own. One shared read-write lock guards it: services read under the shared lock and
// take the exclusive one for writes and callbacks.
#pragma once

#include <ua/wire/services.hpp>

#include <opc_core/node_id_hash.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ua::server {

using opc_core::NodeId;

namespace attribute {
inline constexpr std::uint32_t NodeId = 1, NodeClass = 2, BrowseName = 3, DisplayName = 4, Description = 5,
                               WriteMask = 6, UserWriteMask = 7, IsAbstract = 8, Symmetric = 9, InverseName = 10,
                               ContainsNoLoops = 11, EventNotifier = 12, Value = 13, DataType = 14, ValueRank = 15,
                               ArrayDimensions = 16, AccessLevel = 17, UserAccessLevel = 18,
                               MinimumSamplingInterval = 19, Historizing = 20, Executable = 21, UserExecutable = 22;
}  // namespace attribute

namespace access {
inline constexpr std::uint8_t CurrentRead = 1, CurrentWrite = 2, HistoryRead = 4;
}  // namespace access

// Numeric namespace-0 ids the services themselves rely on.
namespace id {
inline constexpr std::uint32_t References = 31, HierarchicalReferences = 33, Organizes = 35,
                               HasTypeDefinition = 40, HasSubtype = 45, HasProperty = 46, HasComponent = 47,
                               BaseDataVariableType = 63, PropertyType = 68, FolderType = 61;
}  // namespace id

inline NodeId ns0(std::uint32_t value) { return NodeId{0, value}; }

struct Reference {
    NodeId type;
    NodeId target;
    bool forward = true;
};

struct Node {
    NodeId id;
    wire::NodeClass node_class = wire::NodeClass::Object;
    opc_core::QualifiedName browse_name;
    opc_core::LocalizedText display_name;
    opc_core::LocalizedText description;
    std::uint32_t write_mask = 0;
    std::uint8_t event_notifier = 0;
    // Variables and variable types.
    opc_core::DataValue value;
    NodeId data_type;
    std::int32_t value_rank = -1;
    std::vector<std::uint32_t> array_dimensions;
    std::uint8_t access_level = access::CurrentRead;
    std::uint8_t user_access_level = access::CurrentRead;
    double minimum_sampling_interval = 0;
    bool historizing = false;
    // Methods.
    bool executable = false;
    bool user_executable = false;
    // Types.
    bool is_abstract = false;
    bool symmetric = false;
    std::optional<opc_core::LocalizedText> inverse_name;
    // A value computed at read time (the server's clock, its counters) instead of `value`.
    std::function<opc_core::DataValue()> live_value;

    std::vector<Reference> references;
};

class AddressSpace {
public:
    AddressSpace();

    // False, and nothing changes, when a node with the id is already there.
    bool insert(Node node);
    // A reference and its inverse; false when either end is missing.
    bool add_reference(const NodeId& source, const NodeId& type, const NodeId& target);

    const Node* find(const NodeId& id) const;
    Node* find(const NodeId& id);

    // True when `type` is `base` or one of its subtypes (HasSubtype followed downwards).
    bool is_subtype(const NodeId& type, const NodeId& base) const;
    // The target of the first forward reference of `type` from `node` whose browse name is `name`.
    const Node* child(const NodeId& node, std::string_view name) const;
    NodeId type_definition(const Node& node) const;

    // Index 0 is the standard namespace; a URI already in the table keeps its index.
    std::uint16_t register_namespace(const std::string& uri);
    const std::vector<std::string>& namespaces() const { return namespaces_; }

    std::shared_mutex& mutex() const { return mutex_; }

private:
    // Looked up on every read and browse; nothing walks it in order, and its elements stay put when it grows.
    std::unordered_map<NodeId, Node, opc_core::NodeIdHash> nodes_;
    std::vector<std::string> namespaces_{"http://opcfoundation.org/UA/"};
    mutable std::shared_mutex mutex_;
};

}  // namespace ua::server
