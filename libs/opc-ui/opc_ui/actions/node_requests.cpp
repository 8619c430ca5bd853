/*
 * Builds and sends the engine requests for a node's details and children, working with numeric
 * class and attribute ids. Opening a node always browses its references; whether the full
 * attribute list or just the class is read depends on what the node record or the engine's cache
 * already knows. Request ids go into the node record for details and into the live entry for
 * children. Child browsing passes through one function that lets a marked node through only once.
 */
#include <opc_ui/actions/node_requests.hpp>

namespace opc_ui::action {

namespace {

namespace shared = opc_engine::engine::shared;

// Attribute ids follow the OPC UA numbering, in which 2 is NodeClass.
constexpr std::uint8_t node_class_attribute = 2;

// What the engine's node cache says of the node: its class, and whether its children are known.
struct Cached {
    // The default doubles as the answer for a connection or node that the cache does not hold.
    std::uint8_t node_class = live::class_unknown;
    bool children_known = false;
};

Cached cached(const shared::State& state, opc_engine::ConnId conn, const opc_core::NodeId& node) {
    const shared::ConnRecord* record = state.connection(conn);
    if (!record) return {};
    const auto found = record->node_info.nodes.find(node);
    if (found == record->node_info.nodes.end()) return {};
    return {found->second.node_class, found->second.children_loaded};
}

}  // namespace

// Starts with five ids used for every class and appends those of the given class, so class 6
// yields 1, 2, 3, 4, 5, 8, 9, 10. The ids are requested in exactly this order.
std::vector<std::uint8_t> node_attributes(std::uint8_t node_class) {
    std::vector<std::uint8_t> ids{1, 2, 3, 4, 5};
    const auto add = [&](std::initializer_list<std::uint8_t> more) { ids.insert(ids.end(), more); };
    switch (node_class) {
        // Needs its own case: falling to the default would add id 8 to a node of class 0.
        case 0: break;
        case 1: add({12}); break;
        case 2: add({13, 14, 15, 16, 17, 18, 19, 20}); break;
        case 3: add({21, 22}); break;
        // Id 8 comes last here, so the list is not in ascending order.
        case 5: add({13, 14, 15, 16, 8}); break;
        case 6: add({8, 9, 10}); break;
        case 8: add({11, 12}); break;
        default: add({8}); break;  // ObjectType, DataType and any class unknown to us
    }
    return ids;
}

// Sends one read for all attributes of the node and notes it in the caller's record. The time is
// stored with it, whereas the references browse and the class read are stored without one.
void read_node_attributes(const opc_engine::engine::EngineHandle& engine, opc_engine::ConnId conn,
                          live::NodeRecord& record, const opc_core::NodeId& node, std::uint8_t node_class,
                          std::chrono::steady_clock::time_point now) {
    const opc_engine::RequestId request = engine.read(conn, {node}, node_attributes(node_class));
    record.pending.push_back({request, live::NodeRequestKind::AttributesRead, now});
}

void load_node(live::LiveLink& live, std::string_view id, const opc_core::NodeId& node, bool reload) {
    if (!live.engine || !live.shared) return;
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return;
    // Just the class number is copied out of the shared state, so nothing from the cache is held
    // after the read.
    const std::uint8_t cached_class =
        live.shared->read([&](const shared::State& s) { return cached(s, entry->conn, node).node_class; });
    const auto [at, created] = entry->nodes.try_emplace(node);
    live::NodeRecord& record = at->second;
    // A new record always goes on. An existing one goes on only for a reload, and then only with
    // no question open, so two rounds never overlap in one record.
    if (!created && (!reload || record.outstanding())) return;
    // A reloaded record still carries the outcome of its last round; message and mark are reset
    // before new requests go out, while a known class is kept.
    record.message.reset();
    record.result_mark = 0;
    // The cache is consulted only when the record has no class of its own.
    if (record.node_class == live::class_unknown) record.node_class = cached_class;
    const opc_engine::engine::EngineHandle& engine = *live.engine;
    const opc_engine::RequestId references = engine.next_request_id();
    engine.send(opc_engine::engine::BrowseReferences{entry->conn, references, node});
    record.pending.push_back({references, live::NodeRequestKind::ReferencesBrowse, std::nullopt});
    // With the class still unknown, a single attribute is read, since node_attributes needs the
    // class to choose the rest.
    if (record.node_class == live::class_unknown) {
        const opc_engine::RequestId request = engine.read(entry->conn, {node}, {node_class_attribute});
        record.pending.push_back({request, live::NodeRequestKind::ClassRead, std::nullopt});
    } else {
        read_node_attributes(engine, entry->conn, record, node, record.node_class, live.clock.steady());
    }
    entry->answers_awaited = true;
}

void browse_children(live::LiveLink& live, std::string_view id, const opc_core::NodeId& node) {
    if (!live.engine || !live.shared) return;
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return;
    // A node missing from the cache counts as not known, so it is browsed.
    const bool known = live.shared->read([&](const shared::State& s) { return cached(s, entry->conn, node).children_known; });
    if (known) return;
    entry->skip_nodes.erase(node);
    browse_once(*entry, *live.engine, node);
}

void browse_once(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine, const opc_core::NodeId& node) {
    // insert reports false for a node that is already marked, which ends the call before a second
    // Browse is sent.
    if (!entry.browse_in_flight.insert(node).second) return;
    const opc_engine::RequestId request = engine.browse(entry.conn, node);
    entry.browse_requests.insert_or_assign(request, node);
}

}  // namespace opc_ui::action
