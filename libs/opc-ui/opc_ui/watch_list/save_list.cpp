/*
 * Turns a running subscription back into a watch list that can be written out, and completes the
 * file name chosen for it. watch_list_of looks the subscription up twice: among the interface's
 * own records, which give its name, and then in the engine's shared state, which gives its
 * intervals, counts and items. item_of converts the items one by one. The result is a complete
 * list or the first error met.
 */
#include <opc_ui/watch_list/save_list.hpp>

#include <opc_ui/dialogs/file_names.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/ascii.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_ui::watch_list {
namespace {

namespace shared = opc_engine::engine::shared;
using opc_core::watchlist::WatchItem;
using opc_core::watchlist::WatchList;

// Takes the list by mutable reference because node_ref_for works on its namespace table, so the
// items of one save must all go through the same list.
hvx_core::Result<WatchItem> item_of(WatchList& list, const std::vector<std::string>& namespaces,
                                    const shared::ItemState& item, const ItemExtras* extras,
                                    const std::map<opc_core::NodeId, std::string>& row_labels) {
    auto node = opc_core::watchlist::node_ref_for(list.namespaces, namespaces, item.node);
    if (!node)
        return hvx_core::fail(fmt::format("{} ({}) cannot be saved: {}", item.label,
                                          opc_core::nodeid::text::node_id_text(item.node), node.error().message()));
    WatchItem out{std::move(*node), std::nullopt, std::nullopt, item.queue_size, std::nullopt};
    // What the opened list kept comes first and the row label only fills a gap. A deadband has no
    // such fallback: without extras none is saved.
    if (extras) {
        if (auto l = extras->labels.find(item.node); l != extras->labels.end()) out.label = l->second;
        if (auto d = extras->deadbands.find(item.node); d != extras->deadbands.end()) out.deadband = d->second;
    }
    if (!out.label)
        if (auto l = row_labels.find(item.node); l != row_labels.end()) out.label = l->second;
    // A negative or non-finite interval is left unset, and subscribing from the saved list then
    // uses the default sampling.
    if (std::isfinite(item.sampling_ms) && item.sampling_ms >= 0) out.sampling_interval_ms = item.sampling_ms;
    return out;
}

}  // namespace

hvx_core::Result<WatchList> watch_list_of(const live::LiveLink& live, std::string_view id, opc_engine::SubId sub,
                                          const ItemExtras* extras,
                                          const std::map<opc_core::NodeId, std::string>& row_labels) {
    if (!live.engine || !live.shared) return hvx_core::fail("the engine is not running");
    const live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail(fmt::format("no server {}", id));
    const auto created = std::ranges::find(entry->subscriptions, sub, &live::CreatedSubscription::sub);
    if (created == entry->subscriptions.end())
        return hvx_core::fail(fmt::format("no subscription {} on {}", opc_engine::text(sub), id));
    // The whole list is built inside the read, because record and state point into the shared
    // state; only the finished value leaves the lambda.
    return live.shared->read([&](const shared::State& s) -> hvx_core::Result<WatchList> {
        const auto* record = s.connection(entry->conn);
        if (!record) return hvx_core::fail("the connection is gone");
        const auto* state = record->subs.subscription(sub);
        if (!state) return hvx_core::fail("the subscription is gone");
        const auto& namespaces = record->namespace_uris;
        WatchList list;
        // In OPC UA, index 0 is the standard's own namespace and index 1 the server's application
        // URI, hence the check for two entries.
        list.application_uri = namespaces.size() >= 2 ? namespaces[1] : std::string();
        list.subscription_name = created->name;
        // The server's revised interval wins over the requested one, and a negative result is
        // raised to 0.
        list.publishing_interval_ms = std::max(state->revised_publishing_ms.value_or(state->publishing_ms), 0.0);
        list.keep_alive_count = state->revised_keep_alive_count ? state->revised_keep_alive_count : state->requested_keep_alive_count;
        list.lifetime_count = state->revised_lifetime_count ? state->revised_lifetime_count : state->requested_lifetime_count;
        for (const auto& item : state->items) {
            auto saved = item_of(list, namespaces, item, extras, row_labels);
            if (!saved) return hvx_core::fail(std::move(saved.error()));
            list.items.push_back(std::move(*saved));
        }
        return list;
    });
}

// Only the last extension is replaced: "plant.v2.txt" has the stem "plant.v2" and becomes
// "plant.v2.uawatch.yaml".
std::filesystem::path watch_save_path(std::filesystem::path chosen) {
    const std::string ext = hvx_core::ascii::lower(chosen.extension().string());
    if (ext == ".yaml" || ext == ".yml") return chosen;
    return dialogs::completed_path(chosen.parent_path(), chosen.stem().string(), ".uawatch.yaml");
}

}  // namespace opc_ui::watch_list
