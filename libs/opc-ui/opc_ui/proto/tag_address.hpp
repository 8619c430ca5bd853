// Project tags on OPC UA connections, as the application's tag editor meets them: a tag's address
// is a node of a saved connection, kept as NodeId text with the namespace named by URI ("nsu=")
// so that a project still means the same node when a server renumbers its namespaces. Here are
// the address's text in the user's notation, the nodes a connection offers as tags, and the check
// of a typed address. All of it reads the snapshot; nothing talks to a server.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/plugin_queries.hpp>

#include <halvex/project_records.hpp>
#include <halvex/records.hpp>
#include <hvx_core/result.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/nodeid/error.hpp>

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui {

// The node in `notation`: "nsu=<URI>;<identifier>" (URI escaped) when the namespace array names
// the index, the browse path when `path` is known, and otherwise, as for the index notation,
// "ns={};" (index not 0) and the identifier. A null or empty `path` is not known.
std::string node_id_in_notation(std::span<const std::string> namespaces, const opc_core::NodeId& node,
                                const std::vector<live::PathStep>* path, proto::Notation notation);

}  // namespace opc_ui

namespace opc_ui::proto {

// NodeId text, trimmed, as a node of this session (`read_node_id`): the index form ("ns=2;s=Tag",
// "i=2258") stands for itself whatever the namespace array holds, so it reads the same before a
// session has said its namespaces; "nsu=<URI>;" (and "svr=0;") is resolved through the session's
// namespace array (the first entry of exactly that URI). The error is the parse's for text that is
// no NodeId, otherwise why the text names no node of this server (see `names_no_node`).
std::expected<opc_core::NodeId, opc_core::nodeid::NodeIdTextError> resolve_node_id(
    std::span<const std::string> namespaces, std::string_view text);
// True for a `resolve_node_id` error of text that reads as a NodeId but names no node here (a URI
// or index the array lacks, another server); false for text that is no NodeId.
bool names_no_node(const opc_core::nodeid::NodeIdTextError& error);
// `resolve_node_id`, none for either failure.
std::optional<opc_core::NodeId> parse_node_id(std::span<const std::string> namespaces, std::string_view text);

// Why a tag's NodeId text names no node of the row's server, for a reading's detail and a refused
// write: "{connection} has no namespace {URI}" for "nsu=<URI>;…" text, else "{text} is not a NodeId".
std::string unresolved_address(const live::ConnSnapshot& row, std::string_view text);

// A node a connection offers as a project tag.
struct AddressCandidate {
    std::string connection;
    std::string name;  // the tag name proposed: "tank_t_301.level"
    std::string unit;
    std::string detail;  // where it was found: "{subscription} · ns=2;s=Level", "Address space · …"
    std::string address;  // the "nsu=" text
    friend bool operator==(const AddressCandidate&, const AddressCandidate&) = default;
};

// The tag's address in `notation`: empty for an address of another protocol, the stored text when
// the connection is unknown or its namespaces do not resolve the text.
std::string address_text(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag, Notation notation);

// The items of the connection's data subscriptions, then the Variables its node cache knows
// (ordered by browse path and NodeId), each address once; nodes whose namespace has no URI are left
// out. None for an unknown connection.
std::vector<AddressCandidate> address_candidates(const live::Snapshot& snapshot, std::string_view connection);

// The project tag a candidate proposes: its name as id and label, its unit and address.
halvex::project::ProjectTag candidate_tag(const AddressCandidate& candidate);

// Where the tag's node is shown: its node page (the NodeId in the "ns=" form) while a session is up
// and the address names a node of it, else the connection's server page. None for an address of
// another protocol or a connection the snapshot does not list.
std::optional<halvex::SourceView> source_view(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag);

// A typed address: "nsu=" text is taken as typed once its identifier reads; other NodeId text is
// rewritten in the "nsu=" form through the connection's namespace array. The error is the sentence
// the tag editor shows.
hvx_core::Result<std::string> parse_address(const live::Snapshot& snapshot, std::string_view connection,
                                            std::string_view text);

}  // namespace opc_ui::proto
