/*
 * Asks the engine about single nodes and notes every request id in the connection's live entry,
 * where the answer can be matched to its node. The detail path opens or reuses a node record, then
 * sends a references browse together with either a class read or a class-dependent attribute read.
 * Both child paths end in browse_once, where a set of marked nodes decides whether a Browse goes
 * out. The engine's shared cache is only read here, to avoid asking for what is already known.
 */
#include <opc_ui/action/node_requests.hpp>

#include <opc_ui/nodes/node_cache.hpp>

#include <algorithm>

namespace opc_ui::action {

namespace {

namespace shared = opc_engine::engine::shared;

// What the engine's node cache says of the node: its class, and whether its children are known.
struct Cached {
    // Empty when the cache has no such connection or node.
    std::optional<nodes::EngineClass> node_class;
    bool children_known = false;
};

// A missing connection and a missing node give the same default result, so callers treat both as
// "not known yet" and ask the server.
Cached cached(const shared::State& state, opc_engine::ConnId conn, const opc_core::NodeId& node) {
    const shared::ConnRecord* record = state.connection(conn);
    if (!record) return {};
    const auto found = record->node_info.nodes.find(node);
    if (found == record->node_info.nodes.end()) return {};
    return {found->second.node_class, found->second.children_loaded};
}

}  // namespace

void load_node(live::SessionsView live, std::string_view id, const opc_core::NodeId& node, bool reload) {
    if (!live.engine || !live.shared) return;
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return;
    const std::optional<nodes::EngineClass> cached_class =
        live.shared->read([&](const shared::State& s) { return cached(s, entry->conn, node).node_class; });
    // try_emplace leaves an existing record as it is, so `created` separates the first opening
    // from a repeated one.
    const auto [at, created] = entry->info.nodes.try_emplace(node);
    nodes::NodeMeta& meta = at->second;
    if (!created && (!reload || meta.outstanding())) return;
    meta.error.reset();
    // A class learned from an earlier answer wins over the cached one; the cache only fills a gap.
    if (!meta.node_class) meta.node_class = cached_class;
    const opc_engine::engine::EngineHandle& engine = *live.engine;
    // The id is drawn before sending because the message itself carries it, and the pending row
    // below must hold the same id.
    const opc_engine::RequestId references = engine.next_request_id();
    engine.send(opc_engine::engine::BrowseReferences{entry->conn, references, node});
    meta.pending.push_back({references, nodes::NodeRequestKind::References, std::nullopt, {}});
    const nodes::ReadSender read = nodes::engine_reads(engine, entry->conn);
    // Without a class the matching attributes cannot be chosen, so this round reads the class
    // alone.
    if (!meta.node_class) {
        meta.pending.push_back({read({node}, {nodes::attribute_node_class}), nodes::NodeRequestKind::NodeClass, std::nullopt, {}});
    } else {
        nodes::read_class_attributes(read, meta, node, *meta.node_class, live.clock.steady());
    }
    entry->info.changed = true;
}

void browse_children(live::SessionsView live, std::string_view id, const opc_core::NodeId& node) {
    if (!live.engine || !live.shared) return;
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return;
    const bool known = live.shared->read([&](const shared::State& s) { return cached(s, entry->conn, node).children_known; });
    if (known) return;
    entry->skip_nodes.erase(node);
    browse_once(*entry, *live.engine, node);
}

void browse_again(live::SessionsView live, std::string_view id, const opc_core::NodeId& node) {
    if (!live.engine || !live.shared) return;
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return;
    // The map is keyed by request id, so finding a node means looking through its values.
    const bool outstanding = std::ranges::any_of(entry->browse_requests, [&](const auto& r) { return r.second == node; });
    if (outstanding) return;
    entry->skip_nodes.erase(node);
    // An answered Browse keeps its node marked; the mark would hold the new one back.
    entry->browse_in_flight.erase(node);
    browse_once(*entry, *live.engine, node);
}

void browse_once(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine, const opc_core::NodeId& node) {
    // The mark is set before sending; a second call for the same node finds it and sends nothing.
    if (!entry.browse_in_flight.insert(node).second) return;
    const opc_engine::RequestId request = engine.browse(entry.conn, node);
    entry.browse_requests.insert_or_assign(request, node);
}

}  // namespace opc_ui::action
