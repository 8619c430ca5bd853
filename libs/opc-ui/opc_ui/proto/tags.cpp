/*
 * Converts between the NodeId text stored in project tags, the nodes of a connection's current
 * session and the text shown to the user. Stored addresses pass through resolve_node_id with the
 * row's namespace array, and nsu_text does the reverse when an address is built from a node.
 * Candidates and proposals share proposed_name, so a node gets its name by the same slug rule from
 * either route. Lookups that fail give an empty result, a fallback text or an error sentence,
 * depending on the caller's need.
 */
#include <opc_ui/proto/tags.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/live/text.hpp>
#include <opc_ui/nodes/node_id_reader.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <variant>

namespace opc_ui {
namespace {

namespace nodeid_text = opc_core::nodeid::text;

// The namespace-URI text of a tag address. Unlike nodeid::text::namespace_uri_text it names
// namespace 0 by its URI too, as the project file stores every address.
std::optional<std::string> nsu_text(std::span<const std::string> namespaces, const opc_core::NodeId& node) {
    if (node.namespace_index >= namespaces.size()) return std::nullopt;
    // The index inside the node is set to 0 because the URI takes its place; the last 0 is the
    // server index, meaning the local server. With namespaces[2] = "urn:example", ns=2;s=Speed
    // becomes nsu=urn:example;s=Speed.
    return nodeid_text::expanded_node_id_text({{0, node.identifier}, namespaces[node.namespace_index], 0});
}

}  // namespace

std::string node_id_in_notation(std::span<const std::string> namespaces, const opc_core::NodeId& node,
                                const std::vector<items::PathStep>* path, proto::Notation notation) {
    // A notation that can't be met falls through to the index form at the end, so the result is
    // still usable text when the array is too short or the path is unknown.
    if (notation == proto::Notation::Uri)
        if (auto text = nsu_text(namespaces, node)) return std::move(*text);
    if (notation == proto::Notation::Path && path && !path->empty()) return address_space::browse_path_text(*path);
    return nodeid_text::node_id_text(node);
}

}  // namespace opc_ui

namespace opc_ui::proto {
namespace {

namespace nodeid_text = opc_core::nodeid::text;
using halvex::project::OpcUaAddress;

constexpr std::string_view uri_prefix = "nsu=";

// The browse path a node's record knows: a monitored item's, else the node cache's.
const std::vector<items::PathStep>* known_path(const live::ConnSnapshot& row, const opc_core::NodeId& node) {
    // A monitored item decides even when its path is empty; the cache is then not asked, and
    // node_id_in_notation treats the empty path as unknown. The pointer refers to the row's own
    // records, so use it only while the snapshot is held.
    if (const items::SnapshotItem* item = live::monitored_item(row, node)) return &(*item)->path;
    const address_space::NodeSummary* cached = address_space::cached_summary(row.node_index.get(), node);
    return cached && cached->path ? &*cached->path : nullptr;
}

// "{parent}.{name}" with a parent whose slug is not empty, else the name's slug.
std::string proposed_name(const std::optional<std::string>& parent, std::string_view name) {
    // Each part is slugged separately, so the dot between them stays: "Tank T-301" and "Level"
    // give "tank_t_301.level". A parent made only of separators slugs to nothing and is dropped,
    // so that no name starts with a dot.
    std::string own = tag_slug(name);
    if (!parent) return own;
    const std::string prefix = tag_slug(*parent);
    return prefix.empty() ? own : fmt::format("{}.{}", prefix, own);
}

// Collects candidates for one connection. The connection and namespaces are views, so both must
// outlive the list's filling; add copies the connection text into each candidate.
struct CandidateList {
    std::string_view connection;
    std::span<const std::string> namespaces;
    std::vector<AddressCandidate> list;

    // Leaves out a node whose namespace has no URI and an address listed already.
    void add(const opc_core::NodeId& node, std::string name, std::string unit, std::string detail) {
        std::optional<std::string> address = nsu_text(namespaces, node);
        // The first entry for an address wins, which makes the order of the add calls matter. The
        // scan is linear, so filling the list costs quadratic time in the number of nodes.
        if (!address || std::ranges::any_of(list, [&](const auto& c) { return c.address == *address; })) return;
        list.push_back({std::string(connection), std::move(name), std::move(unit), std::move(detail), std::move(*address)});
    }
};

void add_subscription_items(const live::ConnSnapshot& row, CandidateList& out) {
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        // An event subscription's items stand for event sources rather than values to read, so
        // they are no tag candidates.
        if (sub.is_events) continue;
        for (const items::SnapshotItem& item : sub.items)
            out.add(item->node, proposed_name(item->owner, item->name), item->units,
                    fmt::format("{} \u00b7 {}", subscription_title(sub), nodeid_text::node_id_text(item->node)));
    }
}

std::optional<std::string> parent_name(const std::optional<std::vector<items::PathStep>>& path) {
    // The last step is the node itself and the one before it the parent: for Objects, Tank, Level
    // the size is 3 and index 1 gives "Tank". A shorter path has no parent, and the check also
    // keeps size - 2 from wrapping around.
    if (!path || path->size() < 2) return std::nullopt;
    return (*path)[path->size() - 2].name;
}

// Sorts before adding, with both key texts built once per node. Entries point into the node index,
// which stays unchanged during the call. Variables without a known path have an empty key and come
// first; the order is by characters, so ns=2;s=Tag10 precedes ns=2;s=Tag2.
void add_cached_variables(const live::ConnSnapshot& row, CandidateList& out) {
    if (!row.node_index) return;
    struct Entry {
        std::string path;
        std::string ns_text;
        const opc_core::NodeId* node;
        const address_space::NodeSummary* summary;
    };
    std::vector<Entry> variables;
    for (const auto& [node, summary] : row.node_index->nodes)
        if (summary.node_class == nodes::EngineClass::Variable)
            variables.push_back({summary.path ? address_space::browse_path_text(*summary.path) : std::string(),
                                 nodeid_text::node_id_text(node), &node, &summary});
    // Stable: nodes alike in both keys keep the cache's order.
    std::ranges::stable_sort(variables, {}, [](const Entry& e) { return std::tie(e.path, e.ns_text); });
    for (const Entry& e : variables)
        out.add(*e.node, proposed_name(parent_name(e.summary->path), e.summary->label), std::string(),
                fmt::format("Address space \u00b7 {}", e.ns_text));
}

std::string not_a_node_id(std::string_view text) {
    return fmt::format("\u201c{}\u201d is not a NodeId (ns=2;s=Intake.P101.Speed or nsu=\u2026)", text);
}

// Checks the form only and doesn't look the URI up, so an address can be entered for a namespace
// the connection hasn't reported.
hvx_core::Result<std::string> check_uri_address(std::string_view text) {
    const std::string_view rest = text.substr(uri_prefix.size());
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos)
        return hvx_core::fail("nsu=<namespace URI>;<identifier>, as in nsu=urn:example;s=Speed");
    const std::string_view identifier = rest.substr(semicolon + 1);
    if (semicolon == 0 || !nodeid_text::parse_node_id(fmt::format("ns=1;{}", identifier)))
        return hvx_core::fail(fmt::format("\u201c{}\u201d is not a NodeId identifier (i=, s=, g= or b=)", identifier));
    return std::string(text);
}

}  // namespace

std::expected<opc_core::NodeId, opc_core::nodeid::NodeIdTextError> resolve_node_id(
    std::span<const std::string> namespaces, std::string_view text) {
    return nodes::read_node_id(namespaces, hvx_core::unicode::trim(text));
}

bool names_no_node(const opc_core::nodeid::NodeIdTextError& error) {
    using Error = opc_core::nodeid::NodeIdTextError;
    // Expected and Invalid are the kinds for text that doesn't parse; every other kind counts as a
    // well-formed NodeId without a node here, including any kind added later.
    return !std::holds_alternative<Error::Expected>(error.kind) && !std::holds_alternative<Error::Invalid>(error.kind);
}

std::optional<opc_core::NodeId> parse_node_id(std::span<const std::string> namespaces, std::string_view text) {
    auto node = resolve_node_id(namespaces, text);
    return node ? std::optional<opc_core::NodeId>(std::move(*node)) : std::nullopt;
}

std::string unresolved_address(const live::ConnSnapshot& row, std::string_view text) {
    text = hvx_core::unicode::trim(text);
    const std::size_t semicolon = text.find(';');
    if (text.starts_with(uri_prefix) && semicolon != std::string_view::npos) {
        // For nsu=urn:example;s=Speed the semicolon is at 15 and the prefix takes 4, so the 11
        // characters of urn:example are cut out. The URI is shown as written in the address.
        const std::string_view uri = text.substr(uri_prefix.size(), semicolon - uri_prefix.size());
        return fmt::format("{} has no namespace {}", row.name, uri);
    }
    return fmt::format("{} is not a NodeId", text);
}

std::string address_text(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag, Notation notation) {
    const auto* address = std::get_if<OpcUaAddress>(&tag.address);
    if (!address) return {};
    const live::ConnSnapshot* row = snapshot.connection(tag.connection);
    if (!row) return address->node;
    const auto node = parse_node_id(live::namespaces_of(*row), address->node);
    if (!node) return address->node;
    return node_id_in_notation(live::namespaces_of(*row), *node, known_path(*row, *node), notation);
}

std::vector<AddressCandidate> address_candidates(const live::Snapshot& snapshot, std::string_view connection) {
    const live::ConnSnapshot* row = snapshot.connection(connection);
    if (!row) return {};
    CandidateList out{connection, live::namespaces_of(*row), {}};
    // Subscription items go first because add keeps the first entry for an address: they carry
    // units and an owner, while the cached variables are added with an empty unit.
    add_subscription_items(*row, out);
    add_cached_variables(*row, out);
    // A member of a local object isn't moved implicitly on return, so without std::move the whole
    // vector would be copied.
    return std::move(out.list);
}

halvex::project::ProjectTag candidate_tag(const AddressCandidate& candidate) {
    return {.id = candidate.name,
            .label = candidate.name,
            .connection = candidate.connection,
            .eu = candidate.unit,
            .address = OpcUaAddress{candidate.address}};
}

hvx_core::Result<std::string> parse_address(const live::Snapshot& snapshot, std::string_view connection,
                                            std::string_view typed) {
    const std::string_view text = hvx_core::unicode::trim(typed);
    // Tested before the connection lookup, so URI text is accepted even for a connection that the
    // snapshot doesn't list. Only the other forms need the namespace array.
    if (text.starts_with(uri_prefix)) return check_uri_address(text);
    const auto node = nodeid_text::parse_node_id(text);
    if (!node) return hvx_core::fail(not_a_node_id(text));
    const live::ConnSnapshot* row = snapshot.connection(connection);
    if (!row) return hvx_core::fail("The server is not saved");
    if (auto address = nsu_text(live::namespaces_of(*row), *node)) return std::move(*address);
    return hvx_core::fail(fmt::format("{} has not said the URI of namespace {}: write the node as nsu=<URI>;\u2026",
                                      row->name, node->namespace_index));
}

std::optional<halvex::SourceView> source_view(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag) {
    const auto* address = std::get_if<OpcUaAddress>(&tag.address);
    const live::ConnSnapshot* row = address ? snapshot.connection(tag.connection) : nullptr;
    if (!row) return std::nullopt;
    // A node page needs an index that the current session confirms, so a disconnected row or an
    // unresolved address falls through to the server page.
    if (row->is_connected)
        if (const auto node = parse_node_id(live::namespaces_of(*row), address->node))
            return halvex::SourceView{tab_key(state::ViewKey::Node{row->id, nodeid_text::node_id_text(*node)}), std::nullopt};
    return halvex::SourceView{tab_key(state::ViewKey::Server{row->id}), std::nullopt};
}

// --- A node offered as a tag

std::string tag_slug(std::string_view text) {
    // The site slug's rule, joined with "_" as tag ids are.
    std::string out = live::slug(text);
    // live::slug joins words with "-", which tag ids don't use; only the separator changes here.
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

std::optional<TagProposal> propose_tag(std::span<const live::ConnSnapshot> rows, std::string_view conn,
                                       const opc_core::NodeId& node, std::string_view text) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const live::ConnSnapshot& r) { return r.id == conn; });
    if (row == rows.end()) return std::nullopt;
    // The address must exist before anything else is proposed: without a URI the tag couldn't be
    // stored independently of the session's index. The index form is kept beside it in node_text.
    auto address = nodeid_text::namespace_uri_text(live::namespaces_of(*row), node);
    if (!address) return std::nullopt;
    const items::SnapshotItem* monitor = live::monitored_item(*row, node);
    // Null when no subscription monitors the node; the id then has no prefix and the units stay
    // empty.
    const items::ItemRow* item = monitor ? monitor->row.get() : nullptr;
    return TagProposal{std::string(conn), proposed_name(item ? item->owner : std::optional<std::string>(), text),
                       item ? item->units : std::string(), nodeid_text::node_id_text(node), {std::move(*address)}};
}

halvex::project::ProjectTag project_tag(const TagProposal& proposal) {
    return {.id = proposal.id,
            .label = proposal.id,
            .connection = proposal.connection,
            .eu = proposal.units,
            .address = proposal.address};
}

}  // namespace opc_ui::proto
