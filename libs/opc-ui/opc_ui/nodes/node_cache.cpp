// The node cache's pass and its reads: the read-only copy of a connection's cache (the Server
// nodes read as it stands, and for every node what its page shows), and the Reads that ask the
// engine for a node's attributes and for the Server nodes.
#include <opc_ui/nodes/node_cache.hpp>

#include <opc_core/nodeid/text.hpp>

#include <initializer_list>
#include <utility>

namespace opc_ui::nodes {

namespace {

namespace shared = opc_engine::engine::shared;

// The label is the first name that exists: a non-empty display name, then the browse name, then
// the NodeId's own text, so a target without names can still be told apart.
RefRow ref_row(const shared::ReferenceRow& row) {
    RefRow out;
    out.reference = row.reference_type;
    if (row.display_name.text && !row.display_name.text->empty())
        out.label = *row.display_name.text;
    else if (row.browse_name.name)
        out.label = *row.browse_name.name;
    else
        out.label = opc_core::nodeid::text::node_id_text(row.node);
    out.target = row.node;
    out.forward = row.is_forward;
    out.target_class = row.node_class;
    return out;
}

// A browse that found nothing gives an empty RefRows, which stays distinct from RowsNotYet, the
// state before any browse was answered.
NodeViewReferences view_references(const ReferencesState& references) {
    if (const auto* failed = std::get_if<ReferencesFailed>(&references)) return RowsFailed{failed->text};
    const auto* list = std::get_if<ReferencesList>(&references);
    if (!list) return RowsNotYet{};
    RefRows rows;
    for (const shared::ReferenceRow& row : list->rows) rows.rows.push_back(ref_row(row));
    return rows;
}

NodeView node_view(const opc_core::NodeId& node, const NodeMeta& meta) {
    NodeView view;
    view.node_id = node;
    view.node_class = meta.node_class.value_or(EngineClass::Unspecified);
    view.references = view_references(meta.references);
    // An error wins over attributes still held from an earlier read; with neither, the body keeps
    // its default.
    if (meta.error)
        view.body = BodyFailed{*meta.error};
    else if (!meta.attributes.empty())
        view.body = node_summary(node, meta);
    view.note = meta.extra_failure;
    return view;
}

}  // namespace

ServerInfo publish(const ServerInfoCache& cache) {
    ServerInfo info;
    info.server_nodes = cache.server_nodes;
    for (const auto& [node, meta] : cache.nodes) info.nodes.emplace(node, node_view(node, meta));
    return info;
}

bool update_server_info(ServerInfoCache& cache, const PassInputs& inputs) {
    if (take_node_answers(cache.nodes, inputs)) cache.changed = true;
    if (take_server_nodes_answer(cache, inputs)) cache.changed = true;
    if (!cache.changed) return false;
    cache.changed = false;
    // A new object replaces the old one instead of being edited, so a view still holding the
    // previous copy sees no change under it.
    cache.published = std::make_shared<const ServerInfo>(publish(cache));
    return true;
}

ReadSender engine_reads(const opc_engine::engine::EngineHandle& engine, opc_engine::ConnId conn) {
    return [&engine, conn](std::vector<opc_core::NodeId> nodes, std::vector<std::uint8_t> attributes) {
        return engine.read(conn, std::move(nodes), std::move(attributes));
    };
}

// A Variable, for example, gives 1 to 5 and then 13 to 20, thirteen ids in one Read.
std::vector<std::uint8_t> node_attributes(EngineClass node_class) {
    std::vector<std::uint8_t> ids{1, 2, 3, 4, 5};
    const auto add = [&](std::initializer_list<std::uint8_t> more) { ids.insert(ids.end(), more); };
    switch (node_class) {
        case EngineClass::Unspecified: break;
        case EngineClass::Object: add({12}); break;
        case EngineClass::Variable: add({13, 14, 15, 16, 17, 18, 19, 20}); break;
        case EngineClass::Method: add({21, 22}); break;
        case EngineClass::VariableType: add({13, 14, 15, 16, 8}); break;
        case EngineClass::ReferenceType: add({8, 9, 10}); break;
        case EngineClass::View: add({11, 12}); break;
        default: add({8}); break;  // ObjectType, DataType and any class unknown to us
    }
    return ids;
}

void read_class_attributes(const ReadSender& read, NodeMeta& meta, const opc_core::NodeId& node,
                           EngineClass node_class, std::chrono::steady_clock::time_point now) {
    // The Read goes out first because its id is what the pending entry is found by; `now` is kept
    // as the start of the round trip.
    const opc_engine::RequestId request = read({node}, node_attributes(node_class));
    meta.pending.push_back({request, NodeRequestKind::Attributes, now, {}});
}

void request_server_nodes(ServerInfoCache& cache, const ReadSender& read, std::chrono::steady_clock::time_point now,
                          bool refresh) {
    // This holds even for a refresh: with a read sent one minute ago nothing happens, and from two
    // minutes on the call goes ahead.
    if (cache.server_nodes_request && now - cache.server_nodes_request->second < server_nodes_patience) return;
    // A request still recorded at this point has outlived the patience, so it is repeated even
    // without a refresh.
    const bool lost = cache.server_nodes_request.has_value();
    const bool never_read = std::holds_alternative<server::ServerNodesNotRead>(cache.server_nodes);
    if (!refresh && !never_read && !lost) return;
    // The new id overwrites the lost one, leaving one request to match answers against.
    cache.server_nodes_request.emplace(read(server::server_node_ids(), {attribute_value}), now);
    if (!never_read) return;
    cache.server_nodes = server::ServerNodesReading{};
    // Makes the next update_server_info publish the Reading state although no answer has arrived.
    cache.changed = true;
}

}  // namespace opc_ui::nodes
