/*
 * Turns a watch list into a live subscription and a live subscription back into a watch list. On
 * the way in, `subscribe_watch_list` copies the server's namespaces, resolves the items, creates
 * the subscription and records it in the live link and in `extras`. On the way out,
 * `watch_list_of` reads the engine's state under the read lock and takes labels and deadbands from
 * those same extras. Both directions look the connection up in the shared state, since a live
 * entry can remain when its connection is gone.
 */
#include <opc_ui/watch_list/list_subscription.hpp>

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/ascii.hpp>

#include <fmt/format.h>

#include <cmath>
#include <vector>

namespace opc_ui::watch_list {
namespace {

namespace shared = opc_engine::engine::shared;

// What one subscribe needs, built in a single pass: `items` goes to the engine and `definition` to
// the live entry, with the same items in the same order, while `extras` is keyed by node.
struct Request {
    std::vector<opc_engine::engine::ItemRequest> items;
    live::SubscriptionDefinition definition;
    ItemExtras extras;
};

// `resolved[k]` must belong to `list.items[k]`. Unresolved items are skipped, so the request can
// be shorter than the list: with 5 items of which 2 do not resolve, 3 are requested. If two items
// resolve to one node, both are requested, but the later label and deadband replace the earlier
// ones.
Request request_of(const opc_engine::engine::EngineHandle& engine, const opc_core::watchlist::WatchList& list,
                   const std::vector<ItemResolution>& resolved) {
    Request r;
    r.definition.name = list.subscription_name;
    r.definition.publishing_ms = list.publishing_interval_ms;
    for (std::size_t k = 0; k < resolved.size(); ++k) {
        if (!resolved[k]) continue;
        const auto& item = list.items[k];
        const opc_core::NodeId& node = *resolved[k];
        if (item.label) r.extras.labels.insert_or_assign(node, *item.label);
        if (item.deadband) r.extras.deadbands.insert_or_assign(node, *item.deadband);
        const double sampling = item.sampling_interval_ms.value_or(default_sampling_ms);
        const std::uint32_t queue = item.queue_size.value_or(default_queue_size);
        // The same sampling and queue values go into both records, so what the views show matches
        // what was asked for. Each item takes a new handle from the engine.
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

// Fails when there is no engine, entry or connected session. Two outcomes are successes without a
// subscription: namespaces not yet known, and no item resolved. Neither sends anything or changes
// the live entry.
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
        // The state is tested under the same lock as the copy of the array, so both come from one
        // moment.
        if (record->state != shared::ConnState::Connected) return hvx_core::fail(fmt::format("{} is not connected", server_label));
        return record->namespace_uris;
    });
    if (!namespaces) return hvx_core::fail(std::move(namespaces.error()));
    // With `allow_unknown_namespaces` an empty array goes on to resolution, and the items that
    // still resolve are subscribed.
    if (namespaces->empty() && !allow_unknown_namespaces) return SubscribeAttempt{std::nullopt, {}, true};
    const auto resolved = resolve_items(list, *namespaces);
    Request request = request_of(*live.engine, list, resolved);
    if (request.items.empty()) return SubscribeAttempt{std::nullopt, std::move(*namespaces)};
    // Counted before `create` takes the items by move.
    const std::size_t count = request.items.size();
    const opc_engine::SubId sub = create(*live.engine, entry->conn, list, std::move(request.items));
    // Recorded only once the engine has given an id. `definition_appended` runs after the
    // definition is in the entry, and the revision goes up last, when every record is in place.
    entry->subscriptions.push_back({list.subscription_name, -1, sub});
    entry->definitions.push_back(std::move(request.definition));
    live::definition_appended(*entry);
    // Keyed by server and subscription together; an entry already held under that pair is
    // replaced.
    extras.insert_or_assign({entry->id, sub}, std::move(request.extras));
    live.subscription_names.insert_or_assign({entry->id, sub}, list.subscription_name);
    ++live.ui_revision;
    return SubscribeAttempt{Subscribed{sub, count}, std::move(*namespaces)};
}
namespace {

using opc_core::watchlist::WatchItem;
using opc_core::watchlist::WatchList;

// Builds one saved item. `list` is not const because its own namespace table is handed to
// `node_ref_for` with the server's array, so all items of a list share that table. The label comes
// from `extras` first, then from `row_labels`, and otherwise stays unset.
hvx_core::Result<WatchItem> item_of(WatchList& list, const std::vector<std::string>& namespaces,
                                    const shared::ItemState& item, const ItemExtras* extras,
                                    const std::map<opc_core::NodeId, std::string>& row_labels) {
    auto node = opc_core::watchlist::node_ref_for(list.namespaces, namespaces, item.node);
    if (!node)
        return hvx_core::fail(fmt::format("{} ({}) cannot be saved: {}", item.label,
                                          opc_core::nodeid::text::node_id_text(item.node), node.error().message()));
    WatchItem out{std::move(*node), std::nullopt, std::nullopt, item.queue_size, std::nullopt};
    if (extras) {
        if (auto l = extras->labels.find(item.node); l != extras->labels.end()) out.label = l->second;
        if (auto d = extras->deadbands.find(item.node); d != extras->deadbands.end()) out.deadband = d->second;
    }
    if (!out.label)
        if (auto l = row_labels.find(item.node); l != row_labels.end()) out.label = l->second;
    // Only a finite interval of 0 or more is written. An item running at -1 is saved without one,
    // and subscribing from that file gives it `default_sampling_ms`, again -1.
    if (std::isfinite(item.sampling_ms) && item.sampling_ms >= 0) out.sampling_interval_ms = item.sampling_ms;
    return out;
}

}  // namespace

// The subscription must be known both to the live entry, which supplies its name, and to the
// engine, which supplies its settings and items. `extras` may be null; labels then come from
// `row_labels` alone and no deadbands are saved.
hvx_core::Result<WatchList> watch_list_of(const live::EngineView& live, std::string_view id, opc_engine::SubId sub,
                                          const ItemExtras* extras,
                                          const std::map<opc_core::NodeId, std::string>& row_labels) {
    if (!live.engine || !live.shared) return hvx_core::fail("the engine is not running");
    const live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail(fmt::format("no server {}", id));
    const auto created = std::ranges::find(entry->subscriptions, sub, &live::CreatedSubscription::sub);
    if (created == entry->subscriptions.end())
        return hvx_core::fail(fmt::format("no subscription {} on {}", opc_engine::text(sub), id));
    return live.shared->read([&](const shared::State& s) -> hvx_core::Result<WatchList> {
        const auto* record = s.connection(entry->conn);
        if (!record) return hvx_core::fail("the connection is gone");
        const auto* state = record->subs.subscription(sub);
        if (!state) return hvx_core::fail("the subscription is gone");
        const auto& namespaces = record->namespace_uris;
        WatchList list;
        // In OPC UA, index 1 of the namespace array is the server's own URI. An array with fewer
        // than two entries leaves the field empty.
        list.application_uri = namespaces.size() >= 2 ? namespaces[1] : std::string();
        list.subscription_name = created->name;
        // The server's revised interval wins over the requested one, and a negative result is
        // raised to 0.
        list.publishing_interval_ms = std::max(state->revised_publishing_ms.value_or(state->publishing_ms), 0.0);
        // Revised counts win over requested ones here too; with neither, the count stays unset and
        // `create` falls back on its own rule when the file is used.
        list.keep_alive_count = state->revised_keep_alive_count ? state->revised_keep_alive_count : state->requested_keep_alive_count;
        list.lifetime_count = state->revised_lifetime_count ? state->revised_lifetime_count : state->requested_lifetime_count;
        // A single item that cannot be saved fails the whole list, so no file is made with items
        // silently left out.
        for (const auto& item : state->items) {
            auto saved = item_of(list, namespaces, item, extras, row_labels);
            if (!saved) return hvx_core::fail(std::move(saved.error()));
            list.items.push_back(std::move(*saved));
        }
        return list;
    });
}

// Only the last extension is replaced: "plant.v2.txt" has the stem "plant.v2" and becomes
// "plant.v2.uawatch.yaml". "Plant.YAML" comes back unchanged, since the lower-cased copy is used
// only for the comparison.
std::filesystem::path watch_save_path(std::filesystem::path chosen) {
    const std::string ext = hvx_core::ascii::lower(chosen.extension().string());
    if (ext == ".yaml" || ext == ".yml") return chosen;
    return dialogs::completed_path(chosen.parent_path(), chosen.stem().string(), ".uawatch.yaml");
}

}  // namespace opc_ui::watch_list
