/*
 * Converts OPC UA pages to the shell's tab keys and back, and gives each page its title and icon.
 * Writing and parsing are two halves of one format: the kind strings in tab_key must match those
 * in the two parse helpers, and a set target alone decides which helper reads a key. Titles come
 * from the connection rows where these know the page, else from the key itself. The visits name
 * each page type without a catch-all, so a new page type does not compile until they handle it,
 * while the parse helpers must be extended by hand.
 */
#include <opc_ui/proto/tab_key.hpp>

#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tags.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/recording_dirs.hpp>
#include <hvx_core/utf8.hpp>

#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace opc_ui::proto {

namespace {

// The target set here is what sends the key to parse_connection_page on the way back.
halvex::TabKey connection_page(std::string kind, const std::string& connection) {
    return halvex::TabKey::with_target(std::move(kind), connection);
}

// The protocol must be set: without a target it is the only mark of whose page this is, and
// parse_plugin_page refuses a key that lacks it.
halvex::TabKey plugin_page(std::string kind, std::optional<std::string> item) {
    auto tab = halvex::TabKey::make(std::move(kind));
    tab.item = std::move(item);
    tab.protocol = halvex::ProtocolKind::OpcUa;
    return tab;
}

// Digits only after an optional "+"; none when empty or past 32 bits.
std::optional<std::uint32_t> parse_subscription(std::string_view text) {
    // "+7" reads as 7. A lone "+" is empty after this and gives none, and "++7" fails the digit
    // test.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // from_chars would stop at the first character that is no digit and still report success, as
    // for "12a".
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With digits only, what is left to catch is overflow: "4294967295" is taken, "4294967296" is
    // out of range.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<state::ViewKey> parse_plugin_page(const halvex::TabKey& tab) {
    if (tab.protocol != halvex::ProtocolKind::OpcUa) return std::nullopt;
    // Tested before the item, because a certificates key carries none. The two kinds after it need
    // one.
    if (tab.kind == "certs") return state::ViewKey::Certificates{};
    if (!tab.item) return std::nullopt;
    if (tab.kind == "watch") return state::ViewKey::Watch{*tab.item};
    if (tab.kind == "recording" && hvx_core::is_single_folder_name(*tab.item)) return state::ViewKey::Recording{*tab.item};
    return std::nullopt;
}

std::optional<state::ViewKey> parse_connection_page(const halvex::TabKey& tab) {
    // Read without a test: parse_tab_key calls this only for a key with a target.
    const std::string& connection = *tab.target;
    if (tab.kind == "items") {
        if (!tab.item) return std::nullopt;
        const auto subscription = parse_subscription(*tab.item);
        if (!subscription) return std::nullopt;
        return state::ViewKey::Items{connection, opc_engine::SubId{*subscription}};
    }
    if (tab.kind == "node") {
        if (!tab.item) return std::nullopt;
        // The NodeId text is not checked here, so unreadable text still gives a node page.
        // node_title then shows that text as it stands.
        return state::ViewKey::Node{connection, *tab.item};
    }
    if (tab.kind == "trace") return state::ViewKey::Trace{connection};
    if (tab.kind == "server") return state::ViewKey::Server{connection};
    if (tab.kind == "alarms") return state::ViewKey::Alarms{connection};
    if (tab.kind == "history") return state::ViewKey::History{connection};
    if (tab.kind == "sim") return state::ViewKey::Simulator{connection};
    return std::nullopt;
}

}  // namespace

// For example, subscription 7 of connection "c1" becomes kind "items", target "c1" and item "7",
// and parse_tab_key turns that back into the same page. The decoder page is the one that does not
// come back.
halvex::TabKey tab_key(const state::ViewKey& key) {
    return std::visit(
        hvx_core::overloaded{
            [](const state::ViewKey::Items& k) {
                auto tab = connection_page("items", k.connection);
                tab.item = std::to_string(k.subscription.value);
                return tab;
            },
            [](const state::ViewKey::Node& k) {
                auto tab = connection_page("node", k.connection);
                // The text is stored as spelled, so two spellings of one node give two different
                // keys.
                tab.item = k.node;
                return tab;
            },
            [](const state::ViewKey::Trace& k) { return connection_page("trace", k.connection); },
            [](const state::ViewKey::Server& k) { return connection_page("server", k.connection); },
            [](const state::ViewKey::Alarms& k) { return connection_page("alarms", k.connection); },
            [](const state::ViewKey::History& k) { return connection_page("history", k.connection); },
            [](const state::ViewKey::Simulator& k) { return connection_page("sim", k.connection); },
            [](const state::ViewKey::Decoder&) { return halvex::TabKey::make("decoder"); },
            [](const state::ViewKey::Certificates&) { return plugin_page("certs", std::nullopt); },
            [](const state::ViewKey::Watch& k) { return plugin_page("watch", k.path); },
            [](const state::ViewKey::Recording& k) { return plugin_page("recording", k.name); },
        },
        key.kind);
}

std::optional<state::ViewKey> parse_tab_key(const halvex::TabKey& tab) {
    // With a target the protocol is not looked at, so another protocol's "server" tab parses here
    // as well. Callers that must tell them apart use parse_own_tab_key.
    return tab.target ? parse_connection_page(tab) : parse_plugin_page(tab);
}

std::optional<state::ViewKey> parse_own_tab_key(const halvex::TabKey& tab,
                                          const std::function<bool(std::string_view connection)>& listed) {
    auto key = parse_tab_key(tab);
    if (!key) return std::nullopt;
    // Pages without a connection pass without asking `listed`: their protocol was already checked
    // while parsing.
    if (const auto* connection = key->connection(); connection && !listed(*connection)) return std::nullopt;
    return key;
}

namespace {

namespace nodeid_text = opc_core::nodeid::text;

// The pointer leads into the caller's rows and is valid only as long as they are. Null when no row
// has the id.
const live::ConnSnapshot* find_connection(std::span<const live::ConnSnapshot> connections, std::string_view id) {
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const auto& row) { return row.id == id; });
    return found == connections.end() ? nullptr : &*found;
}

// Tries the subscription items, then the node cache, and at each dead end falls back to the key's
// text, so the title is empty only if that text is.
std::string node_title(const state::ViewKey::Node& key, std::span<const live::ConnSnapshot> connections) {
    const auto* row = find_connection(connections, key.connection);
    if (!row) return key.node;
    // Compares text, not nodes: a key in the "nsu=" form does not equal the "ns=" text of the same
    // node and goes on to the cache, which is searched by the parsed node. Items without a name
    // are passed over, and the first match wins.
    for (const auto& sub : row->subscriptions)
        for (const auto& item : sub.items)
            if (!item->name.empty() && nodeid_text::node_id_text(item->node) == key.node) return item->name;
    const auto node = parse_node_id(live::namespaces_of(*row), key.node);
    // Null both for text that names no node of this server and for a node the cache does not hold.
    const address_space::NodeSummary* cached = node ? address_space::cached_summary(row->node_index.get(), *node) : nullptr;
    if (!cached) return key.node;
    // A node the cache knows by neither name is labelled with its NodeId text: the key's own
    // spelling is kept for it.
    const std::string& label = cached->label;
    // `*node` holds a value here, since `cached` is set only when the text was parsed. For a key
    // "nsu=<URI>;s=Tag" with the cached label "ns=2;s=Tag" the title stays the "nsu=" text.
    return label.empty() || label == nodeid_text::node_id_text(*node) ? key.node : label;
}

// Both lookups may miss, as for a tab whose connection or subscription is gone: number 7 then
// reads "Subscription 7".
std::string items_title(const state::ViewKey::Items& key, std::span<const live::ConnSnapshot> connections) {
    if (const auto* row = find_connection(connections, key.connection))
        if (const auto* sub = live::subscription(*row, key.subscription)) return subscription_title(*sub);
    return fmt::format("Subscription {}", key.subscription.value);
}

std::string watch_title(const std::string& path) {
    // "lists/plant.json" gives "plant.json". "lists/" has an empty file name and "lists/.." gives
    // "..", neither of which tells the user which list it is, so the whole path is shown.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name == "." || name == ".." || !hvx_core::utf8::valid(name)) return path;
    return name;
}

}  // namespace

// Only the items and node titles depend on the connection rows, so only these can change while a
// tab stays open.
std::string view_title(const state::ViewKey& key, std::span<const live::ConnSnapshot> connections) {
    return std::visit(hvx_core::overloaded{
                          [&](const state::ViewKey::Items& k) { return items_title(k, connections); },
                          [&](const state::ViewKey::Node& k) { return node_title(k, connections); },
                          [](const state::ViewKey::Trace&) { return std::string("Trace"); },
                          [](const state::ViewKey::Server&) { return std::string("Server"); },
                          [](const state::ViewKey::Alarms&) { return std::string("Alarms & events"); },
                          [](const state::ViewKey::History&) { return std::string("History"); },
                          [](const state::ViewKey::Simulator&) { return std::string("Simulator"); },
                          [](const state::ViewKey::Decoder&) { return std::string("Decoder"); },
                          [](const state::ViewKey::Certificates&) { return std::string("Certificates"); },
                          [](const state::ViewKey::Watch& k) { return watch_title(k.path); },
                          [](const state::ViewKey::Recording& k) { return k.name; },
                      },
                      key.kind);
}

// Depends on the page type alone, so it needs no snapshot.
halvex::Glyph view_icon(const state::ViewKey& key) {
    namespace icons = tessel_ui::icons;
    return std::visit(hvx_core::overloaded{
                          [](const state::ViewKey::Items&) { return icons::list; },
                          [](const state::ViewKey::Node&) { return icons::tag; },
                          [](const state::ViewKey::Trace&) { return icons::arrow_left_right; },
                          [](const state::ViewKey::Server&) { return icons::server; },
                          [](const state::ViewKey::Alarms&) { return icons::bell; },
                          [](const state::ViewKey::History&) { return icons::rotate_ccw_clock; },
                          [](const state::ViewKey::Simulator&) { return icons::flask_conical; },
                          [](const state::ViewKey::Decoder&) { return icons::binary; },
                          [](const state::ViewKey::Certificates&) { return icons::shield_check; },
                          [](const state::ViewKey::Watch&) { return icons::file_json; },
                          [](const state::ViewKey::Recording&) { return icons::circle_dot; },
                      },
                      key.kind);
}

}  // namespace opc_ui::proto
