// NodeId and ExpandedNodeId text forms: "ns=2;s=Pump.Speed", "svr=1;nsu=urn:plant;i=42", and the
// rewrites between the namespace-index form and the namespace-URI form (OPC 10000-6 §5.3.1.10-11).
// Errors carry the byte offset into the whole entry so that an entry field can point at the fault.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/nodeid/error.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_core::nodeid::text {

// Printing appends to `out`.

// "i=" and the number, "s=" and the text unchanged, "g=" and the GUID, "b=" and padded Base64.
void write_identifier(std::string& out, const Identifier& identifier);
// "ns={};" when the index is not 0, then the identifier.
void write_node_id(std::string& out, const NodeId& node_id);
// "svr={};" when not the local server; then "nsu=" with "%" and ";" escaped and ";" when a URI is
// present (the index is then not written), otherwise the "ns=" prefix; then the identifier.
void write_expanded_node_id(std::string& out, const ExpandedNodeId& expanded);

std::string identifier_text(const Identifier& identifier);
std::string node_id_text(const NodeId& node_id);
std::string expanded_node_id_text(const ExpandedNodeId& expanded);

// Parsing: `offset` is where `text` starts in the whole entry; results carry the unread rest and
// the offset at which it starts.

template <class T>
struct Parsed {
    T value;
    std::string_view rest;
    std::size_t offset;
};

// Splits at the first ";": the value is the part before it, the rest what follows it.
std::expected<Parsed<std::string_view>, NodeIdTextError> take_until_semicolon(std::string_view text,
                                                                              std::size_t offset);
// The optional "ns={index};" prefix; without it the index is 0 and the text is left as it was.
std::expected<Parsed<std::uint16_t>, NodeIdTextError> parse_namespace_prefix(std::string_view text,
                                                                             std::size_t offset);
// One identifier, which takes the whole of `text`.
std::expected<Identifier, NodeIdTextError> parse_identifier(std::string_view text, std::size_t offset);
// The NodeId text: the namespace prefix, then the identifier, which takes everything that is left.
std::expected<NodeId, NodeIdTextError> parse_node_id(std::string_view text, std::size_t offset = 0);
// "svr={};" optionally, then "nsu={uri};" or the namespace prefix, then the identifier.
std::expected<ExpandedNodeId, NodeIdTextError> parse_expanded_node_id(std::string_view text);

// Namespace forms against a session's namespace array (index 0 is the OPC UA namespace).

// Namespace 0 stays as it is; any other index is replaced by its URI (index 0, server 0).
std::expected<ExpandedNodeId, NodeIdTextError> to_namespace_uri_form(std::span<const std::string> namespace_array,
                                                                     const NodeId& node_id);
// The text of the namespace-URI form: "nsu=urn:plant;s=Pump" (a ";" or "%" in the URI escaped),
// a namespace-0 node as it is ("i=2258"). None when the array does not reach the node's index.
std::optional<std::string> namespace_uri_text(std::span<const std::string> namespace_array, const NodeId& node_id);
// Only for the local server; a URI is found by its first byte-for-byte equal entry.
std::expected<NodeId, NodeIdTextError> to_namespace_index_form(std::span<const std::string> namespace_array,
                                                               const ExpandedNodeId& expanded);

}  // namespace opc_core::nodeid::text
