#include <opc_ui/live/snapshot.hpp>

#include <algorithm>

namespace opc_ui::live {

const ConnSnapshot* Snapshot::connection(std::string_view id) const {
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const auto& row) { return row.id == id; });
    return found == connections.end() ? nullptr : &*found;
}

const items::SubscriptionRow* subscription(const ConnSnapshot& row, opc_engine::SubId sub) {
    const auto found = std::find_if(row.subscriptions.begin(), row.subscriptions.end(),
                                    [&](const auto& s) { return s.sub_id == sub; });
    return found == row.subscriptions.end() ? nullptr : &*found;
}

const items::SnapshotItem* monitored_item(const ConnSnapshot& row, const opc_core::NodeId& node) {
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        if (sub.is_events) continue;
        const auto found = std::find_if(sub.items.begin(), sub.items.end(),
                                        [&](const items::SnapshotItem& item) { return item->node == node; });
        if (found != sub.items.end()) return &*found;
    }
    return nullptr;
}

}  // namespace opc_ui::live
