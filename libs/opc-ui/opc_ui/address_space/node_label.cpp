/*
 * Tries three sources in turn for a node's text; only an absent one, not an empty one, leads to
 * the next.
 */
#include <opc_ui/address_space/node_label.hpp>

#include <opc_core/nodeid/text.hpp>

namespace opc_ui::address_space {

std::string node_label(const NodeIndex* cache, const opc_core::NodeId& node, const std::optional<std::string>& given) {
    if (given) return *given;
    if (const NodeSummary* cached = cached_summary(cache, node)) return cached->label;
    return opc_core::nodeid::text::node_id_text(node);
}

}  // namespace opc_ui::address_space
