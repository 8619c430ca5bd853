/*
 * Reads the text as an index-form NodeId first, and only when that fails as an expanded one, which
 * is then resolved against the server's namespace array.
 */
#include <opc_ui/nodes/node_id_reader.hpp>

#include <opc_core/nodeid/text.hpp>

#include <utility>

namespace opc_ui::nodes {

std::expected<opc_core::NodeId, opc_core::nodeid::NodeIdTextError> read_node_id(
    std::span<const std::string> namespaces, std::string_view text) {
    namespace nodeid_text = opc_core::nodeid::text;
    if (auto plain = nodeid_text::parse_node_id(text)) return std::move(*plain);
    auto expanded = nodeid_text::parse_expanded_node_id(text);
    // The first parse's error is dropped.
    if (!expanded) return std::unexpected(std::move(expanded.error()));
    return nodeid_text::to_namespace_index_form(namespaces, *expanded);
}

}  // namespace opc_ui::nodes
