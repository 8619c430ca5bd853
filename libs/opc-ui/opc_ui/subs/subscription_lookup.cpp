/*
 * Finds what is known of a connection's subscriptions from two sources: the snapshot's rows and
 * the live entry's own records of created subscriptions. A lookup asks the snapshot first; failing
 * that, it joins the live record with the engine's shared state. The names of both sources
 * together are the taken list from which a free default name is picked.
 */
#include <opc_ui/subs/subscription_lookup.hpp>

#include <opc_ui/live/connection_rows.hpp>

#include <opc_engine/engine/shared.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::subs {

namespace shared = opc_engine::engine::shared;

namespace {

ListedSubscription from_row(const live::SubscriptionRow& row) {
    ListedSubscription out{row.name, row.requested_ms, {}};
    out.items.reserve(row.items.size());
    for (const auto& item : row.items) out.items.push_back({item.node, item.handle});
    return out;
}

}  // namespace

// Points into the entry's own list, so use it before that list changes. Null when no record has
// this id.
const live::CreatedSubscription* created_subscription(const live::LiveEntry& entry, opc_engine::SubId sub) {
    const auto found = std::find_if(entry.subscriptions.begin(), entry.subscriptions.end(),
                                    [&](const live::CreatedSubscription& s) { return s.sub == sub; });
    return found == entry.subscriptions.end() ? nullptr : &*found;
}

std::optional<ListedSubscription> listed_subscription(const live::ConnSnapshot& row, const live::LiveLink& live,
                                                      opc_engine::SubId sub) {
    if (const live::SubscriptionRow* listed = live::subscription(row, sub)) return from_row(*listed);
    const live::LiveEntry* entry = live.entry(row.id);
    const live::CreatedSubscription* created = entry ? created_subscription(*entry, sub) : nullptr;
    if (!created || !live.shared) return std::nullopt;
    // The result is built by value inside the read, so nothing refers to the shared state
    // afterwards.
    return live.shared->read([&](const shared::State& s) -> std::optional<ListedSubscription> {
        const auto* record = s.connection(entry->conn);
        const auto* engine_sub = record ? record->subs.subscription(sub) : nullptr;
        if (!engine_sub) return std::nullopt;
        ListedSubscription out{created->name, live::whole_ms(engine_sub->publishing_ms), {}};
        out.items.reserve(engine_sub->items.size());
        for (const auto& item : engine_sub->items) out.items.push_back({item.node, item.handle});
        return out;
    });
}

// A subscription in both sources is named twice, which does no harm to a search for a free name.
std::vector<std::string> subscription_names(const live::ConnSnapshot& row, const live::LiveLink& live) {
    std::vector<std::string> names;
    for (const auto& sub : row.subscriptions) names.push_back(sub.name);
    if (const live::LiveEntry* entry = live.entry(row.id))
        for (const auto& sub : entry->subscriptions) names.push_back(sub.name);
    return names;
}

// The lowest free number wins: with 1 and 3 taken it gives "Subscription 2".
std::string next_subscription_name(const std::vector<std::string>& taken) {
    for (std::uint64_t n = 1;; ++n) {
        std::string name = fmt::format("Subscription {}", n);
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
    }
}

}  // namespace opc_ui::subs
