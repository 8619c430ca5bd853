#include <opc_ui/views/node_id_text.hpp>

#include <opc_ui/address_space/namespaces.hpp>
#include <opc_ui/address_space/node_index.hpp>

#include <opc_core/nodeid/text.hpp>

#include <span>
#include <vector>

namespace opc_ui::views {
namespace {

std::string uri_form(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    namespace text = opc_core::nodeid::text;
    return text::namespace_uri_text(address_space::namespaces_of(conn), node).value_or(text::node_id_text(node));
}

std::optional<std::string> path_form(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    const address_space::NodeSummary* cached = address_space::cached_summary(conn.node_index.get(), node);
    if (!cached || !cached->path) return std::nullopt;
    return address_space::browse_path_text(*cached->path);
}

}  // namespace

std::string node_id_text(const live::ConnSnapshot& conn, const opc_core::NodeId& node, proto::Notation notation) {
    switch (notation) {
    case proto::Notation::Uri: return uri_form(conn, node);
    case proto::Notation::Path: return path_form(conn, node).value_or(uri_form(conn, node));
    case proto::Notation::Index: break;
    }
    return opc_core::nodeid::text::node_id_text(node);
}

}  // namespace opc_ui::views
