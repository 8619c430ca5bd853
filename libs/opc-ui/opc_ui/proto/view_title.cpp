/*
 * Picks the text for a page key with one visit over its kinds: a fixed word, a string from the
 * key, or a lookup in the snapshots passed in. The lookups fall back step by step to text made
 * from the key, so a page whose connection has gone still gets a title. Nothing is kept between
 * calls, so a title follows the snapshot it is asked with.
 */
#include <opc_ui/proto/view_title.hpp>

#include <opc_ui/address_space/namespaces.hpp>
#include <opc_ui/proto/snapshot_queries.hpp>
#include <opc_ui/proto/tag_address.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace opc_ui::proto {

namespace {

namespace nodeid_text = opc_core::nodeid::text;

// The pointer refers into the caller's span and is good only while those rows live. Null means no
// row has this id; with duplicates the first row wins.
const live::ConnSnapshot* find_connection(std::span<const live::ConnSnapshot> connections, std::string_view id) {
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const auto& row) { return row.id == id; });
    return found == connections.end() ? nullptr : &*found;
}

std::string node_title(const ViewKey::Node& key, std::span<const live::ConnSnapshot> connections) {
    const auto* row = find_connection(connections, key.connection);
    if (!row) return key.node;
    // An unnamed item is passed over, so a later item for the same node can still supply the name.
    // The match is on exact text; a key that spells the same node differently goes on to the
    // parsed lookup below.
    for (const auto& sub : row->subscriptions)
        for (const auto& item : sub.items)
            if (!item->name.empty() && nodeid_text::node_id_text(item->node) == key.node) return item->name;
    const auto node = parse_node_id(live::namespaces_of(*row), key.node);
    const live::NodeSummary* cached = node ? live::cached_summary(row->node_index.get(), *node) : nullptr;
    if (!cached) return key.node;
    // A node the cache knows by neither name is labelled with its NodeId text: the key's own
    // spelling is kept for it.
    const std::string& label = cached->label;
    return label.empty() || label == nodeid_text::node_id_text(*node) ? key.node : label;
}

std::string items_title(const ViewKey::Items& key, std::span<const live::ConnSnapshot> connections) {
    // A missing connection and a missing subscription end the same way: id 7 becomes "Subscription
    // 7".
    if (const auto* row = find_connection(connections, key.connection))
        if (const auto* sub = live::subscription(*row, key.subscription)) return subscription_title(*sub);
    return fmt::format("Subscription {}", key.subscription.value);
}

std::string watch_title(const std::string& path) {
    // "/data/line1.csv" gives "line1.csv", while "/data/" has an empty file name and so keeps the
    // whole path.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name == "." || name == ".." || !hvx_core::utf8::valid(name)) return path;
    return name;
}

}  // namespace

std::string view_title(const ViewKey& key, std::span<const live::ConnSnapshot> connections) {
    // There is no catch-all overload, so a new kind of key does not compile until it has a title
    // here. The fixed titles are built as std::string because the visit needs one return type from
    // every overload.
    return std::visit(hvx_core::overloaded{
                          [&](const ViewKey::Items& k) { return items_title(k, connections); },
                          [&](const ViewKey::Node& k) { return node_title(k, connections); },
                          [](const ViewKey::Trace&) { return std::string("Trace"); },
                          [](const ViewKey::Server&) { return std::string("Server"); },
                          [](const ViewKey::Alarms&) { return std::string("Alarms & events"); },
                          [](const ViewKey::History&) { return std::string("History"); },
                          [](const ViewKey::Simulator&) { return std::string("Simulator"); },
                          [](const ViewKey::Decoder&) { return std::string("Decoder"); },
                          [](const ViewKey::Certificates&) { return std::string("Certificates"); },
                          [](const ViewKey::Watch& k) { return watch_title(k.path); },
                          [](const ViewKey::Recording& k) { return k.name; },
                      },
                      key.kind);
}

}  // namespace opc_ui::proto
