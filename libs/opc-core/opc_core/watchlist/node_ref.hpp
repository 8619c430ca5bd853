// Node references of a watch list. A watch list never stores a namespace index, because indexes
// differ between sessions and servers: a node is in namespace 0, or named through an alias the
// list declares for a namespace URI, or with its namespace URI spelled out. Indexes are found again
// against the namespace array of the server the list is used with.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/nodeid/error.hpp>

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_core::watchlist {

// One namespace a watch list declares: `alias` stands for `uri` in its node references.
struct Namespace {
    std::string alias;
    std::string uri;
    friend bool operator==(const Namespace&, const Namespace&) = default;
};

struct NodeRef {
    // An identifier in namespace 0: "i=85".
    struct Plain {
        Identifier identifier;
        friend bool operator==(const Plain&, const Plain&) = default;
    };
    // An alias of the list and an identifier: "plant:s=Tank1.Level".
    struct Alias {
        std::string alias;
        Identifier identifier;
        friend bool operator==(const Alias&, const Alias&) = default;
    };
    // A namespace URI (possibly empty) and an identifier: "nsu=urn:plant;s=Tank1.Level".
    struct Uri {
        std::string uri;
        Identifier identifier;
        friend bool operator==(const Uri&, const Uri&) = default;
    };

    std::variant<Plain, Alias, Uri> form;
    friend bool operator==(const NodeRef&, const NodeRef&) = default;
};

struct ResolveError {
    struct UnknownAlias {
        std::string alias;
        friend bool operator==(const UnknownAlias&, const UnknownAlias&) = default;
    };
    struct UnknownUri {
        std::string uri;
        friend bool operator==(const UnknownUri&, const UnknownUri&) = default;
    };

    std::variant<UnknownAlias, UnknownUri> kind;

    std::string message() const;
    friend bool operator==(const ResolveError&, const ResolveError&) = default;
};

// An ASCII letter or "_", then any number of ASCII letters, digits, "_" or "-".
bool is_alias_name(std::string_view text);

// The text stored in the file: "i=85", "plant:i=5", "nsu=urn:a%3Bb;i=1".
std::string node_ref_text(const NodeRef& node);

// Reads a node reference; the error is the message to show.
std::expected<NodeRef, std::string> parse_node_ref(std::string_view text);

// An identifier in namespace 0; "ns=" and "svr=" forms are refused with a hint to the forms that
// are stored.
std::expected<Identifier, std::string> parse_plain_node_id(std::string_view text);

// The NodeId of every reference, in order, against the session's namespace array.
std::vector<std::expected<NodeId, ResolveError>> resolve_node_refs(std::span<const Namespace> namespaces,
                                                                   std::span<const NodeRef> nodes,
                                                                   std::span<const std::string> namespace_array);

// The reference to store for a live node. A namespace the list does not declare yet gets a new
// alias made from its URI, appended to `namespaces`.
std::expected<NodeRef, nodeid::NodeIdTextError> node_ref_for(std::vector<Namespace>& namespaces,
                                                             std::span<const std::string> namespace_array,
                                                             const NodeId& node_id);

}  // namespace opc_core::watchlist
