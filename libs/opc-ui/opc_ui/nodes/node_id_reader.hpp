// NodeId text read as a node of one server: the reader the tag addresses, the history page's typed
// node and the recordings share. It needs nothing of the plug-in but the namespace array, so every
// folder may use it.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/nodeid/error.hpp>

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::nodes {

// The text exactly as given (nothing is trimmed: a string identifier may end in a space) in the
// namespace-index form of a server whose namespace array is `namespaces`. The index form
// ("ns=2;s=Tag", "i=2258") stands for itself whatever the array holds; "nsu=<URI>;" (and "svr=0;")
// is resolved to the first entry of exactly that URI. The error is the parse's for text that is no
// NodeId, otherwise why the text names no node of this server.
std::expected<opc_core::NodeId, opc_core::nodeid::NodeIdTextError> read_node_id(
    std::span<const std::string> namespaces, std::string_view text);

}  // namespace opc_ui::nodes
