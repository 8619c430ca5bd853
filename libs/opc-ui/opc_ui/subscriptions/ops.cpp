/*
 * Creates, changes and deletes subscriptions through the engine and keeps the UI's own records in
 * step with what was sent. Callers name a connection by its text id, which is resolved to a live
 * entry before anything is sent or recorded. Creating a subscription, or deleting one that has a
 * record, raises ui_revision. The lookups at the end read a snapshot row and the live entry
 * without changing either.
 */
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/item_meta.hpp>

#include <opc_engine/engine/command.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace opc_ui::subscriptions {

namespace shared = opc_engine::engine::shared;

// Without an engine or a live entry it returns before anything has changed. The records are
// written after the engine call because they are keyed by the id it returns.
std::optional<opc_engine::SubId> create_subscription(live::LiveLink& live, std::string_view id, std::string name,
                                                     const std::vector<opc_core::NodeId>& nodes, double publishing_ms,
                                                     double sampling_ms) {
    live::LiveEntry* entry = live.entry(id);
    if (!live.engine || !entry) return std::nullopt;
    std::vector<opc_engine::engine::ItemRequest> items;
    // The items share one sampling interval and queue size, but each takes a fresh handle from the
    // engine.
    items.reserve(nodes.size());
    for (const auto& node : nodes)
        items.push_back({live.engine->next_item_handle(), node, std::nullopt, sampling_ms, item_queue_size});
    const opc_engine::SubId sub = live.engine->create_subscription(entry->conn, std::move(items), publishing_ms);
    entry->subscriptions.push_back({name, sampling_ms, sub});
    // A subscription created without nodes gets a record and a name but no definition.
    if (!nodes.empty()) {
        live::SubscriptionDefinition definition{name, {}, publishing_ms};
        for (const auto& node : nodes) definition.items.push_back({std::string(), node, sampling_ms, item_queue_size});
        entry->definitions.push_back(std::move(definition));
        live::definition_appended(*entry);
    }
    // The last use of `name`, so it may be moved; the record and the definition above needed
    // copies. An older name under the same connection and id is replaced.
    live.subscription_names.insert_or_assign({entry->id, sub}, std::move(name));
    ++live.ui_revision;
    return sub;
}

void set_publishing_interval(live::LiveLink& live, SubsState& subs, std::vector<halvex::request::ShowToast>& notices,
                             std::string_view id, opc_engine::SubId sub, std::uint32_t publishing_ms) {
    const auto refuse = [&](std::string why) {
        notices.push_back(live::toast("Cannot change the interval", std::move(why), tessel_ui::icons::alert_triangle));
    };
    if (!live.engine || !live.shared) return refuse("The engine is not running.");
    const live::LiveEntry* entry = live.entry(id);
    if (!entry) return refuse("That server has no connection.");
    const double wanted = publishing_ms;
    // The comparison runs inside the read callback and only its bool result leaves it, so no
    // pointer into the shared state is kept. The answer is false for an unknown subscription and
    // for one already at the wanted interval, e.g. 500 asked while 500 is in effect; both end
    // without a command or a notice.
    const bool send = live.shared->read([&](const shared::State& s) {
        const auto* record = s.connection(entry->conn);
        const auto* subscription = record ? record->subs.subscription(sub) : nullptr;
        return subscription && subscription->publishing_ms != wanted;
    });
    if (!send) return;
    // One request id goes into both the command and the pending entry, which is what ties the two
    // together.
    const opc_engine::RequestId request = live.engine->next_request_id();
    live.engine->send(opc_engine::engine::ModifySubscription{entry->conn, sub, wanted, request});
    subs.pending_interval_changes.push_back(
        {fmt::format("Subscription {}", sub.value), wanted, request, entry->conn, sub});
}

// Works only on subscriptions recorded in the live entry; any other id returns false and sends
// nothing. True means that the record was removed, not that the server has confirmed: the command
// is only sent, and without an engine not even that.
bool delete_subscription(live::LiveLink& live, std::string_view id, opc_engine::SubId sub) {
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return false;
    const auto found = std::find_if(entry->subscriptions.begin(), entry->subscriptions.end(),
                                    [&](const live::CreatedSubscription& s) { return s.sub == sub; });
    if (found == entry->subscriptions.end()) return false;
    entry->subscriptions.erase(found);
    if (live.engine) live.engine->send(opc_engine::engine::DeleteSubscription{entry->conn, sub});
    ++live.ui_revision;
    return true;
}

// Needs no live entry, as it touches only the link's two collections. The key is erased from the
// names first because the insert below moves it away.
void forget_subscription(live::LiveLink& live, std::string_view id, opc_engine::SubId sub) {
    std::pair<std::string, opc_engine::SubId> key{std::string(id), sub};
    live.subscription_names.erase(key);
    live.deleted_subscriptions.insert(std::move(key));
}

namespace {

ListedSubscription from_row(const items::SubscriptionRow& row) {
    ListedSubscription out{row.name, row.requested_ms, {}};
    out.items.reserve(row.items.size());
    for (const auto& item : row.items) out.items.push_back({item->node, item->handle});
    return out;
}

}  // namespace

// The pointer leads into entry.subscriptions: create_subscription's push_back and
// delete_subscription's erase can both invalidate it, so it should not be kept across them.
const live::CreatedSubscription* created_subscription(const live::LiveEntry& entry, opc_engine::SubId sub) {
    const auto found = std::find_if(entry.subscriptions.begin(), entry.subscriptions.end(),
                                    [&](const live::CreatedSubscription& s) { return s.sub == sub; });
    return found == entry.subscriptions.end() ? nullptr : &*found;
}

std::optional<ListedSubscription> listed_subscription(const live::ConnSnapshot& row, opc_engine::SubId sub) {
    const items::SubscriptionRow* listed = live::subscription(row, sub);
    return listed ? std::optional(from_row(*listed)) : std::nullopt;
}

// Reading both sources also covers a subscription just created that the snapshot row does not list
// yet.
std::vector<std::string> subscription_names(const live::ConnSnapshot& row, const live::EngineView& live) {
    std::vector<std::string> names;
    for (const auto& sub : row.subscriptions) names.push_back(sub.name);
    if (const live::LiveEntry* entry = live.entry(row.id))
        for (const auto& sub : entry->subscriptions) names.push_back(sub.name);
    return names;
}

std::string next_subscription_name(const std::vector<std::string>& taken) {
    // Ends because `taken` is finite: k names can block at most k numbers, so the result is at
    // most k + 1.
    for (std::uint64_t n = 1;; ++n) {
        std::string name = fmt::format("Subscription {}", n);
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
    }
}

}  // namespace opc_ui::subscriptions
