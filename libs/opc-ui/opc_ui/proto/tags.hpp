// Project tags on OPC UA connections as the application's tag editor meets them: a tag's address,
// its current reading and where its write goes on, and a node the user offers as a new tag.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <halvex/compare_values.hpp>
#include <halvex/project_records.hpp>
#include <halvex/records.hpp>

#include <hvx_core/result.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/nodeid/error.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui {

// Project tags on OPC UA connections, as the application's tag editor meets them: a tag's address
// is a node of a saved connection, kept as NodeId text with the namespace named by URI ("nsu=")
// so that a project still means the same node when a server renumbers its namespaces. Here are
// the address's text in the user's notation, the nodes a connection offers as tags, and the check
// of a typed address. All of it reads the snapshot; nothing talks to a server.

// The node in `notation`: "nsu=<URI>;<identifier>" (URI escaped) when the namespace array names
// the index, the browse path when `path` is known, and otherwise, as for the index notation,
// "ns={};" (index not 0) and the identifier. A null or empty `path` is not known.
std::string node_id_in_notation(std::span<const std::string> namespaces, const opc_core::NodeId& node,
                                const std::vector<items::PathStep>* path, proto::Notation notation);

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

// A project tag's current reading on an OPC UA connection, taken from what the connection's
// subscriptions already deliver (the upkeep of "Project tags" monitors every tagged node); reading
// a tag never sends a request. A reading without a value says why in its detail.

// The status as the tag's detail: its name ("Bad_0x80AB0000" for an unlisted code), with the
// reason after ": " for the few a user can act on ("Bad_NotReadable: the node's AccessLevel lacks
// CurrentRead").
std::string status_explanation(std::uint32_t status);

// The item's value as the project compares it: a Boolean as a boolean, the integer types through a
// double as a saturated 64-bit integer, Float and Double as a double, a String as its text (null:
// empty), a ByteString as its bytes, any other scalar as its display text; a null value or an
// array as the text the items view shows, never a made-up scalar.
halvex::TagValue typed_value(const items::ItemRow& item);

// The reading of the first data-subscription item that monitors the tag's node; "Subscribing…"
// while none does or its first value has not come, the connection's state text while it is not
// connected. The error (always empty) means the plug-in has no reading: another protocol's
// address, or a connection the snapshot does not list. `now_ms` dates a reading without a value.
hvx_core::Result<halvex::Reading> read_tag(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag,
                                          std::int64_t now_ms);

// Writing a project tag on an OPC UA connection: the checks that decide whether the tag may be
// written, and where the write goes on: the node page of the tag's node, whose write editor starts
// from the value the application hands in. The write itself happens in that editor, behind its
// own guards; nothing here talks to a server.
inline constexpr std::uint8_t current_write_bit = 0x02;  // of a node's AccessLevel

struct TagWriteTarget {
    std::string connection;
    opc_core::NodeId node;
    std::optional<std::string> start_text;  // the write editor's value text; none: the editor's own
};

// The first check that fails, in this order, as the sentence shown under "{label} cannot be
// written": another protocol's address, a connection the snapshot does not list, no session, a
// read-only connection, text that names no node of the server, and a node whose attributes read
// so far lack CurrentWrite (attributes not read yet do not refuse).
hvx_core::Result<TagWriteTarget> tag_write_target(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag,
                                                  const halvex::TagValue& value);

// The write editor's value text for `value`: none for bytes and for an empty text (the
// application's "no value"), which leave the editor to start from the node's own value; the
// monitored item's own text when `value` is what the item reads (so a Float keeps its short
// text); else the value written as the editor reads a typed text ("true", "42", "0.5").
std::optional<std::string> write_start_text(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                            const halvex::TagValue& value);

// A node the user offers to the project as a tag, from the node page or the browse tree. The
// project belongs to the application shell; this side only proposes the tag, and the shell's form
// takes it from there. The address names the namespace by URI, as the project file stores it, so
// that the tag means the same node on every server that serves that namespace.
struct TagProposal {
    std::string connection;  // the profile id
    std::string id;
    std::string units;      // the monitored item's engineering units, else empty
    std::string node_text;  // namespace-index form: "ns=2;s=Pump.Speed"
    halvex::project::OpcUaAddress address;
};

// ASCII letters lowered and digits kept; any other character separates, and runs of separators
// become one "_" with none at either end: "Intake P101 / Speed" gives "intake_p101_speed". May be
// empty.
std::string tag_slug(std::string_view text);

// The proposal for `node` of connection `conn`, named `text` as the view shows it. A node that one
// of the connection's subscriptions monitors lends its units, and the owner it sits in prefixes
// the id ("intake_p101.speed"). None when the connection has no row or its namespace list does not
// reach the node's namespace.
std::optional<TagProposal> propose_tag(std::span<const live::ConnSnapshot> rows, std::string_view conn,
                                       const opc_core::NodeId& node, std::string_view text);

// The application's prefill for its new-tag form; the label is the id until the user names it.
halvex::project::ProjectTag project_tag(const TagProposal& proposal);

}  // namespace opc_ui::proto
