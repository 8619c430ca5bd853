// What the window knows of a connection's address space, derived from the engine's node cache:
// each node's place below the Objects folder and its summary, shared with the snapshot and stamped
// with a generation.
//
// The text under which a view names a node it knows by its NodeId and perhaps by a name of its own:
// that name, else what the connection's node cache calls the node, else the NodeId itself.
#pragma once

#include <opc_ui/items/item_rows.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::address_space {

struct NodePlace {
    std::vector<items::PathStep> path;  // from the first node below the Objects folder down to the node
    std::optional<std::string> owner;
};

struct NodeSummary {
    std::string label;
    std::string browse_name;
    std::vector<opc_core::NodeId> children;
    std::optional<std::string> type_name;
    std::optional<std::vector<items::PathStep>> path;
    std::uint8_t children_known = 0;
    opc_engine::engine::shared::NodeClass node_class = opc_engine::engine::shared::NodeClass::Unspecified;
};

struct NodeIndex {
    std::map<opc_core::NodeId, NodeSummary> nodes;
    std::uint64_t generation = 0;  // 0 for an empty index
};
using SharedNodeIndex = std::shared_ptr<const NodeIndex>;
using NodePlaces = std::map<opc_core::NodeId, NodePlace>;
using NodeCache = std::map<opc_core::NodeId, opc_engine::engine::shared::NodeInfo>;

// The index's record of `node`; none when the index does not hold it or there is no index.
const NodeSummary* cached_summary(const NodeIndex* index, const opc_core::NodeId& node);

// ns=0;i=85, the Objects folder: where browsing, the search's walk and the address-space tree start.
const opc_core::NodeId& objects_folder();

// "/Objects/2:Plant/2:Pump" for a node's browse path.
std::string browse_path_text(std::span<const items::PathStep> path);

// An address space of fewer nodes is indexed, and its tree flattened, in the frame that needs it;
// a larger one on a worker.
inline constexpr std::size_t small_index_nodes = 4096;

// Places below the Objects folder are recorded for paths of at most this many steps.
inline constexpr std::size_t deepest_place = 33;

// The display name's text, else the browse name's, else the NodeId's text ("ns=2;s=Pump").
std::string node_label(const opc_engine::engine::shared::NodeInfo& node);

// Every cached node reachable from the Objects folder (which gets no place): its path of browse
// names and the label of the nearest enclosing object that is not a folder. Depth first, each node
// placed once, by the path it was first reached along, so reference loops end.
NodePlaces node_places(const NodeCache& cache);

// One summary per cached node; `type_names` (type-definition node -> display name) goes before the
// cache's own label of the type node.
std::map<opc_core::NodeId, NodeSummary> node_summaries(const NodeCache& cache, const NodePlaces& places,
                                                       const std::map<opc_core::NodeId, std::string>& type_names);

// Both tables of one connection, built together (on a worker for a large cache).
struct BuiltIndex {
    std::shared_ptr<const NodePlaces> places;
    std::map<opc_core::NodeId, NodeSummary> nodes;
};
BuiltIndex build_index(const NodeCache& cache, const std::map<opc_core::NodeId, std::string>& type_names);

// `given` whenever present, also when empty; else the cached entry's label as it stands (also
// when empty); else the NodeId's text ("i=2253", "ns=2;s=Pump.Start"). A null cache knows nothing.
std::string node_label(const NodeIndex* cache, const opc_core::NodeId& node, const std::optional<std::string>& given);

}  // namespace opc_ui::address_space
