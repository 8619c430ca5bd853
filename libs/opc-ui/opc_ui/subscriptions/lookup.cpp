/*
 * Finds subscriptions by id and gathers their names with plain linear searches over the vectors of
 * a snapshot row and a live entry. A listing is copied out of the row, so it stays usable after
 * the snapshot is replaced, whereas created_subscription hands back a pointer into the entry's own
 * vector that a later insert or erase can invalidate.
 */
#include <opc_ui/subscriptions/lookup.hpp>



#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::subscriptions {


namespace {

ListedSubscription from_row(const items::SubscriptionRow& row) {
    ListedSubscription out{row.name, row.requested_ms, {}};
    out.items.reserve(row.items.size());
    for (const auto& item : row.items) out.items.push_back({item->node, item->handle});
    return out;
}

}  // namespace

const live::CreatedSubscription* created_subscription(const live::LiveEntry& entry, opc_engine::SubId sub) {
    const auto found = std::find_if(entry.subscriptions.begin(), entry.subscriptions.end(),
                                    [&](const live::CreatedSubscription& s) { return s.sub == sub; });
    return found == entry.subscriptions.end() ? nullptr : &*found;
}

std::optional<ListedSubscription> listed_subscription(const live::ConnSnapshot& row, opc_engine::SubId sub) {
    const items::SubscriptionRow* listed = live::subscription(row, sub);
    return listed ? std::optional(from_row(*listed)) : std::nullopt;
}

std::vector<std::string> subscription_names(const live::ConnSnapshot& row, const live::LiveLink& live) {
    std::vector<std::string> names;
    // A subscription found both in the row and in the live entry is named twice, which a
    // membership search does not mind.
    for (const auto& sub : row.subscriptions) names.push_back(sub.name);
    if (const live::LiveEntry* entry = live.entry(row.id))
        for (const auto& sub : entry->subscriptions) names.push_back(sub.name);
    return names;
}

std::string next_subscription_name(const std::vector<std::string>& taken) {
    // With "Subscription 1" and "Subscription 3" taken, n stops at 2.
    for (std::uint64_t n = 1;; ++n) {
        std::string name = fmt::format("Subscription {}", n);
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
    }
}

}  // namespace opc_ui::subscriptions
