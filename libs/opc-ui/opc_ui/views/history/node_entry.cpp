#include <opc_ui/views/history/node_entry.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

namespace opc_ui::views::history {

hvx_core::Result<opc_core::NodeId> node_entry(std::string_view text, std::span<const std::string> namespaces) {
    namespace nodeid_text = opc_core::nodeid::text;
    const std::string_view typed = hvx_core::unicode::trim(text);
    if (typed.empty()) return hvx_core::fail("Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level.");
    // The index form needs no namespace array, so it reads the same whichever server is chosen.
    if (auto plain = nodeid_text::parse_node_id(typed)) return *plain;
    const auto expanded = nodeid_text::parse_expanded_node_id(typed);
    if (!expanded)
        return hvx_core::fail(
            fmt::format("\"{}\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag.", typed));
    auto resolved = nodeid_text::to_namespace_index_form(namespaces, *expanded);
    if (!resolved) return hvx_core::fail(fmt::format("{} does not resolve on this server: {}.", typed, resolved.error().message()));
    return *resolved;
}

}  // namespace opc_ui::views::history
