// The node places and the node index of one connection, from the engine's node cache.
#include <opc_ui/address_space/node_index.hpp>

#include <opc_ui/nodes/node_meta.hpp>

#include <opc_core/nodeid/browse_path.hpp>
#include <opc_core/nodeid/text.hpp>

#include <utility>

namespace opc_ui::address_space {
namespace {

using opc_engine::engine::shared::NodeInfo;

// FolderType of the OPC UA standard. It is compared by exact NodeId, so an object whose type is
// derived from it still counts as an owner.
const opc_core::NodeId folder_type{0, std::uint32_t{61}};

// A node whose children are still to be placed. `node` points into the cache, which must not
// change during the walk; `owner` is what the node was given from above, not what it hands down.
struct PlaceWork {
    const NodeInfo* node;
    std::vector<items::PathStep> path;
    std::optional<std::string> owner;
};

// What a node hands its children as owner: itself when it is an object other than a folder.
std::optional<std::string> owner_below(const NodeInfo& node, const std::optional<std::string>& own) {
    // An object without a type definition is no owner either: like a folder or a variable, it
    // passes on the owner it was given.
    if (node.node_class == nodes::EngineClass::Object && node.type_definition && *node.type_definition != folder_type)
        return node_label(node);
    return own;
}

}  // namespace

const opc_core::NodeId& objects_folder() {
    // Made on the first call and kept for the rest of the program, so rows may hold a pointer to
    // it.
    static const opc_core::NodeId node{0, std::uint32_t{85}};
    return node;
}

std::string browse_path_text(std::span<const items::PathStep> path) {
    std::vector<opc_core::QualifiedName> segments;
    segments.reserve(path.size());
    for (const items::PathStep& step : path) segments.push_back({step.namespace_index, step.name});
    std::string out;
    opc_core::nodeid::text::write_browse_path(segments, out);
    return out;
}

const NodeSummary* cached_summary(const NodeIndex* index, const opc_core::NodeId& node) {
    if (!index) return nullptr;
    const auto found = index->nodes.find(node);
    return found == index->nodes.end() ? nullptr : &found->second;
}

std::string node_label(const NodeInfo& node) {
    if (node.display_name.text) return *node.display_name.text;
    if (node.browse_name.name) return *node.browse_name.name;
    return opc_core::nodeid::text::node_id_text(node.node);
}

// Walks with a stack of its own in place of recursion. A node is placed when its parent is
// handled, and the child pushed last is handled first: when A and B, in that order below the
// Objects folder, both refer to C, C gets its place under B.
NodePlaces node_places(const NodeCache& cache) {
    NodePlaces places;
    const auto root = cache.find(objects_folder());
    if (root == cache.end()) return places;
    std::vector<PlaceWork> stack;
    stack.push_back(PlaceWork{&root->second, {}, std::nullopt});
    while (!stack.empty()) {
        PlaceWork work = std::move(stack.back());
        stack.pop_back();
        const std::optional<std::string> owner = owner_below(*work.node, work.owner);
        // A node 32 steps down still gives its children places of 33 steps; a node at 33 keeps its
        // place but ends its branch.
        if (work.path.size() >= deepest_place) continue;  // children would go deeper than a place may
        for (const auto& child_id : work.node->children) {
            const auto child = cache.find(child_id);
            // A child is placed before it is pushed, so it enters the stack once and loops end.
            // The Objects folder needs a test of its own because it has no place to be found by.
            if (child == cache.end() || child_id == objects_folder() || places.contains(child_id)) continue;
            std::vector<items::PathStep> path = work.path;
            path.push_back(items::PathStep{child->second.browse_name.name, child->second.browse_name.namespace_index});
            // The place takes a copy of the path first, since the push below moves it away.
            places.emplace(child_id, NodePlace{path, owner});
            stack.push_back(PlaceWork{&child->second, std::move(path), owner});
        }
    }
    return places;
}

std::map<opc_core::NodeId, NodeSummary> node_summaries(const NodeCache& cache, const NodePlaces& places,
                                                       const std::map<opc_core::NodeId, std::string>& type_names) {
    std::map<opc_core::NodeId, NodeSummary> nodes;
    for (const auto& [id, node] : cache) {
        NodeSummary summary;
        summary.label = node_label(node);
        summary.browse_name = node.browse_name.name.value_or(std::string());
        summary.children = node.children;
        summary.children_known = node.children_loaded ? 1 : 0;
        summary.node_class = node.node_class;
        if (const auto& type = node.type_definition) {
            if (const auto named = type_names.find(*type); named != type_names.end()) {
                summary.type_name = named->second;
            } else if (const auto cached = cache.find(*type); cached != cache.end()) {
                summary.type_name = node_label(cached->second);
            }
        }
        // The Objects folder gets an empty path, while a node without a place keeps none, so the
        // two can be told apart.
        if (id == objects_folder()) {
            summary.path.emplace();
        } else if (const auto place = places.find(id); place != places.end()) {
            summary.path = place->second.path;
        }
        // The cache is walked in key order, so each entry belongs at the end and the hint spares a
        // search.
        nodes.emplace_hint(nodes.end(), id, std::move(summary));
    }
    return nodes;
}

BuiltIndex build_index(const NodeCache& cache, const std::map<opc_core::NodeId, std::string>& type_names) {
    // The places come first because the summaries copy their paths from them.
    auto places = std::make_shared<const NodePlaces>(node_places(cache));
    auto nodes = node_summaries(cache, *places, type_names);
    return BuiltIndex{std::move(places), std::move(nodes)};
}

std::string node_label(const NodeIndex* cache, const opc_core::NodeId& node, const std::optional<std::string>& given) {
    if (given) return *given;
    if (const NodeSummary* cached = cached_summary(cache, node)) return cached->label;
    return opc_core::nodeid::text::node_id_text(node);
}

}  // namespace opc_ui::address_space
