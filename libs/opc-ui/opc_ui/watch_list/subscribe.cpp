/*
 * Starts a subscription from a watch list and records it on the interface's side.
 * subscribe_watch_list copies the server's namespace array, resolves the items against it, lets
 * request_of build the engine request together with the data to remember, and sends it through
 * create. Its outcome is an error when there is no usable connection; otherwise it is an attempt,
 * which holds a subscription only if at least one item resolved.
 */
#include <opc_ui/watch_list/subscribe.hpp>

#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <fmt/format.h>

#include <vector>

namespace opc_ui::watch_list {
namespace {

namespace shared = opc_engine::engine::shared;

// Three views of the same resolved items, filled in one pass: what the engine is sent, what the
// interface keeps as the definition, and the labels and deadbands needed when the list is saved
// again.
struct Request {
    std::vector<opc_engine::engine::ItemRequest> items;
    live::SubscriptionDefinition definition;
    ItemExtras extras;
};

// The resolutions must be in the order of list.items, since one index serves both. Unresolved
// items are skipped, so positions in the request can differ from those in the file.
Request request_of(const opc_engine::engine::EngineHandle& engine, const opc_core::watchlist::WatchList& list,
                   const std::vector<ItemResolution>& resolved) {
    Request r;
    r.definition.name = list.subscription_name;
    r.definition.publishing_ms = list.publishing_interval_ms;
    for (std::size_t k = 0; k < resolved.size(); ++k) {
        if (!resolved[k]) continue;
        const auto& item = list.items[k];
        const opc_core::NodeId& node = *resolved[k];
        // The extras are keyed by node: if two items resolve to the same node, both are requested
        // and the later label or deadband is the one kept.
        if (item.label) r.extras.labels.insert_or_assign(node, *item.label);
        if (item.deadband) r.extras.deadbands.insert_or_assign(node, *item.deadband);
        const double sampling = item.sampling_interval_ms.value_or(default_sampling_ms);
        const std::uint32_t queue = item.queue_size.value_or(default_queue_size);
        r.items.push_back({engine.next_item_handle(), node, item.label, sampling, queue});
        r.definition.items.push_back({std::string(), node, sampling, queue});
    }
    return r;
}

// The counts the list gives: a keep-alive count alone runs with a lifetime of 100, a lifetime
// alone with a keep-alive of 10; with neither the engine chooses.
opc_engine::SubId create(const opc_engine::engine::EngineHandle& engine, opc_engine::ConnId conn,
                         const opc_core::watchlist::WatchList& list, std::vector<opc_engine::engine::ItemRequest> items) {
    if (!list.keep_alive_count && !list.lifetime_count)
        return engine.create_subscription(conn, std::move(items), list.publishing_interval_ms);
    return engine.create_subscription_with_counts(conn, list.keep_alive_count.value_or(10), list.lifetime_count.value_or(100),
                                                  std::move(items), list.publishing_interval_ms);
}

}  // namespace

SubscribeOutcome subscribe_watch_list(live::LiveLink& live, std::string_view id, std::string_view server_label,
                                      const opc_core::watchlist::WatchList& list,
                                      std::map<std::pair<std::string, opc_engine::SubId>, ItemExtras>& extras,
                                      bool allow_unknown_namespaces) {
    if (!live.engine || !live.shared) return hvx_core::fail("the engine is not running");
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail(fmt::format("no server {}", id));
    // The namespace array is copied under the read lock and the lock let go before anything is sent.
    auto namespaces = live.shared->read([&](const shared::State& s) -> hvx_core::Result<std::vector<std::string>> {
        const auto* record = s.connection(entry->conn);
        if (!record) return hvx_core::fail("the connection is gone");
        if (record->state != shared::ConnState::Connected) return hvx_core::fail(fmt::format("{} is not connected", server_label));
        return record->namespace_uris;
    });
    if (!namespaces) return hvx_core::fail(std::move(namespaces.error()));
    // An empty array means that the namespaces are not known yet, so nothing is sent and the flag
    // tells the caller to try again. With allow_unknown_namespaces the items are resolved against
    // the empty array instead.
    if (namespaces->empty() && !allow_unknown_namespaces) return SubscribeAttempt{std::nullopt, {}, true};
    const auto resolved = resolve_items(list, *namespaces);
    Request request = request_of(*live.engine, list, resolved);
    // No subscription is created for a list in which nothing resolved; the namespaces still go
    // back to the caller.
    if (request.items.empty()) return SubscribeAttempt{std::nullopt, std::move(*namespaces)};
    // Counted before the items are moved into the engine call.
    const std::size_t count = request.items.size();
    const opc_engine::SubId sub = create(*live.engine, entry->conn, list, std::move(request.items));
    // The subscription and its definition are appended together, and definition_appended runs only
    // once the new definition is in place.
    entry->subscriptions.push_back({list.subscription_name, -1, sub});
    entry->definitions.push_back(std::move(request.definition));
    live::definition_appended(*entry);
    // Stored under server and subscription, the same pair that keys the name, so that a later save
    // can find the labels and deadbands.
    extras.insert_or_assign({entry->id, sub}, std::move(request.extras));
    live.subscription_names.insert_or_assign({entry->id, sub}, list.subscription_name);
    ++live.ui_revision;
    return SubscribeAttempt{Subscribed{sub, count}, std::move(*namespaces)};
}

}  // namespace opc_ui::watch_list
