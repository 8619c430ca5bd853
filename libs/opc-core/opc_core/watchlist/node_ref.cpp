/*
 * Converts node references between their stored text, their parsed form and the NodeIds of a live
 * session. Text is parsed into one of three forms: plain, alias or URI. Resolving then turns an
 * alias into its URI through the declared namespaces, and the URI into an index through the
 * server's namespace array. The opposite path starts from a live NodeId, looks up the URI at its
 * index and reuses or declares an alias for it. That last step may append to the caller's
 * namespace list, so the list has to be stored along with the references.
 */
#include <opc_core/watchlist/node_ref.hpp>

#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_core::watchlist {
namespace {

namespace text = nodeid::text;

// Compared by hand so that the result does not depend on the locale and bytes above 127 are simply
// not letters.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_stem_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '-'; }

// The alias a URI suggests: its last run of letters, digits, "_" and "-" ("urn:plant:UA/DI/"
// gives "DI"), with "ns" in front when that run cannot start an alias ("urn:site:2024" gives
// "ns2024"), or "ns" for a URI without such a run.
std::string alias_stem(std::string_view uri) {
    // For "urn:plant:UA/DI/" the end moves back from 16 to 15 over the final "/", then the start
    // moves from 15 to 13, which leaves "DI".
    std::size_t end = uri.size();
    while (end > 0 && !is_stem_char(uri[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && is_stem_char(uri[begin - 1])) --begin;
    std::string stem(uri.substr(begin, end - begin));
    if (stem.empty()) return "ns";
    // A leading "-" gets the prefix as well as a digit does: "-x" becomes "ns-x". The result
    // therefore passes is_alias_name.
    if (!is_ascii_letter(stem.front()) && stem.front() != '_') stem.insert(0, "ns");
    return stem;
}

bool alias_taken(const std::vector<Namespace>& namespaces, std::string_view alias) {
    return std::ranges::any_of(namespaces, [&](const Namespace& ns) { return ns.alias == alias; });
}

}  // namespace

std::string ResolveError::message() const {
    if (const auto* alias = std::get_if<UnknownAlias>(&kind))
        return fmt::format("namespace alias `{}` is not declared in the watch list", alias->alias);
    return fmt::format("namespace URI {} is not in the server's namespace table", std::get<UnknownUri>(kind).uri);
}

bool is_alias_name(std::string_view text) {
    if (text.empty() || !(is_ascii_letter(text.front()) || text.front() == '_')) return false;
    return std::ranges::all_of(text, is_stem_char);
}

std::string node_ref_text(const NodeRef& node) {
    if (const auto* plain = std::get_if<NodeRef::Plain>(&node.form)) return text::identifier_text(plain->identifier);
    if (const auto* alias = std::get_if<NodeRef::Alias>(&node.form))
        return alias->alias + ":" + text::identifier_text(alias->identifier);
    const auto& uri = std::get<NodeRef::Uri>(node.form);
    // The namespace is carried by the URI alone, so both the namespace index and the server index
    // are set to 0.
    return text::expanded_node_id_text(ExpandedNodeId{NodeId{0, uri.identifier}, uri.uri, 0});
}

std::expected<NodeRef, std::string> parse_node_ref(std::string_view text) {
    if (text.starts_with("nsu=")) {
        // The parameter `text` does not hide the namespace alias here, because a name before `::`
        // is looked up only among namespaces, types and templates.
        auto expanded = text::parse_expanded_node_id(text);
        if (!expanded) return std::unexpected(expanded.error().message());
        return NodeRef{NodeRef::Uri{expanded->namespace_uri.value_or(std::string()),
                                    std::move(expanded->node_id.identifier)}};
    }
    // "s=Line:1" is a string identifier: a ":" after an "=" belongs to the identifier.
    if (std::size_t colon = text.find(':');
        colon != std::string_view::npos && text.substr(0, colon).find('=') == std::string_view::npos) {
        std::string_view alias = text.substr(0, colon);
        // An empty alias, as in ":i=85", is refused here too.
        if (!is_alias_name(alias)) return std::unexpected(fmt::format("`{}` is not a valid namespace alias", alias));
        // Only the first colon separates, so "plant:s=A:1" gives the alias "plant" and the
        // identifier "s=A:1". An index after the alias, as in "plant:ns=2;i=5", is refused by this
        // call.
        auto identifier = parse_plain_node_id(text.substr(colon + 1));
        if (!identifier) return std::unexpected(std::move(identifier.error()));
        return NodeRef{NodeRef::Alias{std::string(alias), std::move(*identifier)}};
    }
    auto identifier = parse_plain_node_id(text);
    if (!identifier) return std::unexpected(std::move(identifier.error()));
    return NodeRef{NodeRef::Plain{std::move(*identifier)}};
}

std::expected<Identifier, std::string> parse_plain_node_id(std::string_view text) {
    if (text.starts_with("ns=") || text.starts_with("svr="))
        return std::unexpected(
            std::string("a namespace index is not stored: write `alias:<identifier>` or `nsu=<uri>;<identifier>`"));
    auto identifier = text::parse_identifier(text, 0);
    if (!identifier) return std::unexpected(identifier.error().message());
    return std::move(*identifier);
}

// The result has one entry per reference at the same position. A failure is stored in its place
// and does not stop the rest.
std::vector<std::expected<NodeId, ResolveError>> resolve_node_refs(std::span<const Namespace> namespaces,
                                                                   std::span<const NodeRef> nodes,
                                                                   std::span<const std::string> namespace_array) {
    std::vector<std::expected<NodeId, ResolveError>> resolved;
    resolved.reserve(nodes.size());
    auto by_uri = [&](const std::string& uri, const Identifier& identifier) -> std::expected<NodeId, ResolveError> {
        auto node_id = text::to_namespace_index_form(namespace_array, ExpandedNodeId{NodeId{0, identifier}, uri, 0});
        if (!node_id) return std::unexpected(ResolveError{ResolveError::UnknownUri{uri}});
        return std::move(*node_id);
    };
    for (const NodeRef& node : nodes) {
        if (const auto* plain = std::get_if<NodeRef::Plain>(&node.form)) {
            // Namespace 0 needs no lookup, so plain references resolve even against an empty
            // namespace array.
            resolved.emplace_back(NodeId{0, plain->identifier});
        } else if (const auto* alias = std::get_if<NodeRef::Alias>(&node.form)) {
            auto entry = std::ranges::find(namespaces, alias->alias, &Namespace::alias);
            if (entry == namespaces.end())
                resolved.emplace_back(std::unexpected(ResolveError{ResolveError::UnknownAlias{alias->alias}}));
            else
                resolved.push_back(by_uri(entry->uri, alias->identifier));
        } else {
            const auto& uri = std::get<NodeRef::Uri>(node.form);
            resolved.push_back(by_uri(uri.uri, uri.identifier));
        }
    }
    return resolved;
}

std::expected<NodeRef, nodeid::NodeIdTextError> node_ref_for(std::vector<Namespace>& namespaces,
                                                             std::span<const std::string> namespace_array,
                                                             const NodeId& node_id) {
    const std::uint16_t index = node_id.namespace_index;
    if (index == 0) return NodeRef{NodeRef::Plain{node_id.identifier}};
    // With two entries in the array, indexes 0 and 1 exist and 2 is refused. `namespaces` is still
    // unchanged on this path.
    if (index >= namespace_array.size())
        return std::unexpected(nodeid::NodeIdTextError{nodeid::NodeIdTextError::UnknownNamespaceIndex{index}});
    const std::string& uri = namespace_array[index];
    // Searching by URI first means that a second node of the same namespace reuses the alias
    // instead of declaring another.
    if (auto entry = std::ranges::find(namespaces, uri, &Namespace::uri); entry != namespaces.end())
        return NodeRef{NodeRef::Alias{entry->alias, node_id.identifier}};

    const std::string stem = alias_stem(uri);
    std::string alias = stem;
    // If "DI" is taken by another URI, "DI2" is tried, then "DI3". The list is finite, so a free
    // alias is found.
    for (unsigned suffix = 2; alias_taken(namespaces, alias); ++suffix) alias = stem + std::to_string(suffix);
    // The entry takes a copy of the alias, because the next line moves the string into the
    // returned reference.
    namespaces.push_back(Namespace{alias, uri});
    return NodeRef{NodeRef::Alias{std::move(alias), node_id.identifier}};
}

}  // namespace opc_core::watchlist
