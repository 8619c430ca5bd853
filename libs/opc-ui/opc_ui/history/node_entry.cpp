/*
 * Turns typed text into a NodeId by trimming it and resolving it against the namespace array, and
 * words each failure as a sentence for the user.
 */
#include <opc_ui/history/node_entry.hpp>

#include <opc_ui/proto/tags.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

namespace opc_ui::history {

hvx_core::Result<opc_core::NodeId> node_entry(std::string_view text, std::span<const std::string> namespaces) {
    const std::string_view typed = hvx_core::unicode::trim(text);
    if (typed.empty()) return hvx_core::fail("Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level.");
    auto node = proto::resolve_node_id(namespaces, typed);
    if (node) return std::move(*node);
    // Two failures are told apart here: text that cannot be read as a NodeId gets examples of the
    // syntax, while a readable one that resolves to nothing gets the resolver's own message.
    if (!proto::names_no_node(node.error()))
        return hvx_core::fail(
            fmt::format("\"{}\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag.", typed));
    return hvx_core::fail(fmt::format("{} does not resolve on this server: {}.", typed, node.error().message()));
}

}  // namespace opc_ui::history
