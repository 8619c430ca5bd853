// The protocol plug-ins of the running application, at most one per protocol kind and always in
// kind order (Modbus, OPC UA, MQTT), and the one connection list the explorer, the palette and the
// dialogs show, with a map from connection id to the plug-in that lists it. A plug-in's index in
// `plugins()` is how the rest of the application names it; the list never changes after building.
#pragma once

#include <halvex/gateway_pair.hpp>
#include <halvex/protocol.hpp>
#include <halvex/records.hpp>
#include <halvex/tag_reading.hpp>

#include <halvex/tab_key.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace halvex {

// Hashing for maps keyed by text that are looked up with string views.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Connection id -> index of the plug-in that lists it.
using ConnectionIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

// A plug-in offered to the registry, real or a demo stand-in.
struct PluginEntry {
    std::unique_ptr<Protocol> plugin;
    bool is_demo = false;
};

// Builds one real plug-in; gives none when that protocol is not part of this build.
using PluginFactory = std::function<std::unique_ptr<Protocol>()>;
// Builds the demo stand-in of a kind, given the clock at start-up (ms since the Unix epoch).
using DemoFactory = std::function<std::unique_ptr<Protocol>(ProtocolKind kind, std::int64_t now_ms)>;

// The plug-ins a program offers to its registry: the real ones in construction order, and the
// stand-in for a kind that no real one takes (none: a kind without a real plug-in stays empty). The
// program's start-up makes this list; the registry knows no plug-in by name.
struct PluginFactories {
    std::vector<PluginFactory> real;
    DemoFactory demo;
};

// The registry indexes of the plug-ins a gateway pair reaches; `published` is none when it is the
// source's plug-in.
struct PairOwners {
    std::optional<std::size_t> source;
    std::optional<std::size_t> published;
    bool operator==(const PairOwners&) const = default;
};

class Registry {
public:
    // No plug-ins.
    Registry() = default;
    Registry(Registry&&) = default;
    Registry& operator=(Registry&&) = default;

    // Builds each real plug-in in the order given, then (with a demo factory) one demo per kind in kind
    // order with the one clock value, and keeps one plug-in per kind (from_entries).
    static Registry build(const PluginFactories& factories, std::int64_t now_ms);

    // Keeps one plug-in per kind, in the order of the entries: an entry whose kind is outside 0-2 is
    // dropped; a real entry replaces a demo of its kind; any other entry meeting a taken kind is
    // dropped. A dropped plug-in is destroyed at once. Then the plug-ins are put in kind order and
    // the connections merged.
    static Registry from_entries(std::vector<PluginEntry> entries);

    // Rebuilds the merged connection list and the id map from every plug-in's connections, plug-in by
    // plug-in. A connection id listed twice stays with the first listing; the warning for such an id
    // is logged once while the clash lasts, not on every merge.
    void merge_connections();

    const std::vector<std::unique_ptr<Protocol>>& plugins() const { return plugins_; }
    const std::vector<ConnectionSummary>& connections() const { return connections_; }
    const ConnectionIndex& owner() const { return owner_; }

    // The plug-in at a registry index; none for an index out of range.
    Protocol* plugin(std::size_t index) const;
    // The index of the plug-in that lists the connection.
    std::optional<std::size_t> index_of_connection(std::string_view id) const;
    Protocol* by_connection(std::string_view id) const;
    // The plug-ins that hear about a gateway pair whose tags lie on these connections: the owner of
    // the source tag's connection, and the owner of the published tag's connection when that is
    // another plug-in. An id that no plug-in lists (ids compare exactly) has no owner.
    PairOwners pair_owners(std::string_view source_connection, std::string_view published_connection) const;
    // The statuses the plug-in at `plugin` hears about, copied whole in their order: those whose
    // source or published tag lies on one of its connections, by the owner map of the last merge.
    // A status on connections of two plug-ins goes to both; none for a position no plug-in holds.
    std::vector<GatewayPairRow> pairs_for_plugin(std::span<const GatewayPairRow> statuses, std::size_t plugin) const;
    // The first plug-in whose kind is this one (there is at most one).
    std::optional<std::size_t> index_of_kind(ProtocolKind kind) const;
    // The owner of a tab: the plug-in that lists its target; for a key without a target, the plug-in
    // of its protocol byte; none for the application's own tabs and for a target nobody lists.
    std::optional<std::size_t> index_for_tab(const halvex::TabKey& key) const;
    // The first merged summary with this id.
    const ConnectionSummary* summary(std::string_view id) const;

    // The explorer rows to expand so that the connection shows: its site's row ("s:" and the site id),
    // and its own row ("c:" and the id) when it is up or its plug-in counts it as open. Nothing for an
    // id no plug-in lists.
    std::vector<std::string> reveal_rows(std::string_view id) const;

    // A project tag's value: none when no plug-in lists its connection; offline with
    // "{name} is not connected" when the connection is not up; otherwise the plug-in's reading, its
    // refusal as offline with the plug-in's text.
    std::optional<TagReading> tag_reading(const project::ProjectTag& tag) const;

    // (plug-in index, action) for every plug-in, in registry order, that offers an address action.
    std::vector<std::pair<std::size_t, ProtocolAction>> address_actions() const;

private:
    std::vector<std::unique_ptr<Protocol>> plugins_;
    std::vector<ConnectionSummary> connections_;
    ConnectionIndex owner_;
    // The ids whose clash was reported and still lasted at the last merge.
    std::unordered_set<std::string, TextHash, std::equal_to<>> clashing_;
    std::unordered_set<std::string, TextHash, std::equal_to<>> clashing_now_;
};

}  // namespace halvex
