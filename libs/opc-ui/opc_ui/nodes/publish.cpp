// The read-only copy of a connection's cache: the Server nodes read as it stands, and for every
// node what its page shows.
#include <opc_ui/nodes/node_cache.hpp>

#include <opc_core/nodeid/text.hpp>

namespace opc_ui::nodes {

namespace {

namespace shared = opc_engine::engine::shared;

// The label falls back from display name to browse name to the node id's text. An empty display
// name counts as missing, while a browse name is taken as soon as it is present, even if empty.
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
    out.target_class = class_number(row.node_class);
    return out;
}

// A list without rows still gives RefRows, so "no references" stays distinct from RowsNotYet,
// which is left for references neither failed nor listed.
NodeViewReferences view_references(const ReferencesState& references) {
    if (const auto* failed = std::get_if<ReferencesFailed>(&references)) return RowsFailed{failed->text};
    const auto* list = std::get_if<ReferencesList>(&references);
    if (!list) return RowsNotYet{};
    RefRows rows;
    for (const shared::ReferenceRow& row : list->rows) rows.rows.push_back(ref_row(row));
    return rows;
}

// An error wins over attributes already read. With neither, the body keeps its default, the
// variant's first alternative BodyLoading.
NodeView node_view(const opc_core::NodeId& node, const NodeMeta& meta) {
    NodeView view;
    view.node_id = node;
    view.node_class = meta.node_class;
    view.references = view_references(meta.references);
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

// Both answers are taken before the flag is tested, so one pass can publish them together. The
// flag may also be set on entry, in which case a copy is published though no answer came. True
// means `published` was replaced.
bool update_server_info(ServerInfoCache& cache, const PassInputs& inputs) {
    if (take_node_answers(cache.nodes, inputs)) cache.changed = true;
    if (take_server_nodes_answer(cache, inputs)) cache.changed = true;
    if (!cache.changed) return false;
    cache.changed = false;
    cache.published = std::make_shared<const ServerInfo>(publish(cache));
    return true;
}

}  // namespace opc_ui::nodes
