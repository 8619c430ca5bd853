/*
 * Looks up subscriptions and items within a connection's records and builds new item records.
 * Subscriptions are searched linearly, items through an index from handle to position that must
 * match the vector.
 */
#include <opc_engine/engine/sub_records.hpp>

#include <algorithm>

namespace opc_engine::engine::shared {
namespace {

// Yields null when the id is absent. The pointer leads into the list, so adding or erasing entries
// can invalidate it.
template <class List, class Id>
auto* find_by_sub(List& list, Id sub) {
    const auto at = std::ranges::find_if(list, [&](const auto& r) { return r.sub == sub; });
    return at == list.end() ? nullptr : &*at;
}

}  // namespace

// Fields not set here keep their defaults, so a new item starts as pending without a server id.
ItemState ItemState::make(const ItemRequest& request, std::string label, std::uint64_t version) {
    ItemState item;
    item.handle = request.handle;
    item.node = request.node;
    item.label = std::move(label);
    item.sampling_ms = request.sampling_ms;
    item.queue_size = request.queue_size;
    item.stamp = version;
    return item;
}

const ItemState* SubState::item(ItemHandle handle) const {
    const auto at = item_index.find(handle);
    // The range check keeps a stale index from reading past the end; it cannot detect a shifted
    // position.
    if (at == item_index.end() || at->second >= items.size()) return nullptr;
    return &items[at->second];
}
ItemState* SubState::item(ItemHandle handle) {
    return const_cast<ItemState*>(static_cast<const SubState&>(*this).item(handle));
}

// Needed after items are erased or reordered.
void SubState::rebuild_index() {
    item_index.clear();
    for (std::size_t i = 0; i < items.size(); ++i) item_index[items[i].handle] = i;
}

SubState* SubscriptionRecords::subscription(SubId sub) { return find_by_sub(subscriptions, sub); }
const SubState* SubscriptionRecords::subscription(SubId sub) const { return find_by_sub(subscriptions, sub); }
EventSubState* SubscriptionRecords::event_sub(SubId sub) { return find_by_sub(event_subs, sub); }
const EventSubState* SubscriptionRecords::event_sub(SubId sub) const { return find_by_sub(event_subs, sub); }

}  // namespace opc_engine::engine::shared
