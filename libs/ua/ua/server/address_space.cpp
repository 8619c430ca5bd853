#include <ua/server/address_space.hpp>

#include <algorithm>

namespace ua::server {

AddressSpace::AddressSpace() = default;

bool AddressSpace::insert(Node node) {
    const NodeId id = node.id;
    return nodes_.emplace(id, std::move(node)).second;
}

bool AddressSpace::add_reference(const NodeId& source, const NodeId& type, const NodeId& target) {
    Node* from = find(source);
    Node* to = find(target);
    if (!from || !to) return false;
    from->references.push_back({type, target, true});
    to->references.push_back({type, source, false});
    return true;
}

const Node* AddressSpace::find(const NodeId& id) const {
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

Node* AddressSpace::find(const NodeId& id) {
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

bool AddressSpace::is_subtype(const NodeId& type, const NodeId& base) const {
    // Upwards from `type` along inverse HasSubtype; the hierarchy is a tree, the depth small.
    NodeId current = type;
    for (int depth = 0; depth < 64; ++depth) {
        if (current == base) return true;
        const Node* node = find(current);
        if (!node) return false;
        const auto parent = std::find_if(node->references.begin(), node->references.end(), [](const Reference& r) {
            return !r.forward && r.type == ns0(id::HasSubtype);
        });
        if (parent == node->references.end()) return false;
        current = parent->target;
    }
    return false;
}

const Node* AddressSpace::child(const NodeId& node, std::string_view name) const {
    const Node* parent = find(node);
    if (!parent) return nullptr;
    for (const auto& r : parent->references) {
        if (!r.forward || !is_subtype(r.type, ns0(id::HierarchicalReferences))) continue;
        const Node* target = find(r.target);
        if (target && target->browse_name.name == name) return target;
    }
    return nullptr;
}

NodeId AddressSpace::type_definition(const Node& node) const {
    for (const auto& r : node.references)
        if (r.forward && r.type == ns0(id::HasTypeDefinition)) return r.target;
    return {};
}

std::uint16_t AddressSpace::register_namespace(const std::string& uri) {
    const auto it = std::find(namespaces_.begin(), namespaces_.end(), uri);
    if (it != namespaces_.end()) return static_cast<std::uint16_t>(it - namespaces_.begin());
    namespaces_.push_back(uri);
    return static_cast<std::uint16_t>(namespaces_.size() - 1);
}

}  // namespace ua::server
