// What the subscription actions need to know of one subscription of a connection row: its name,
// its requested publishing interval and its items in the engine's order, as the snapshot's row
// lists them.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>
#include <opc_engine/ids.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::subscriptions {

struct ListedItem {
    opc_core::NodeId node;
    opc_engine::ItemHandle handle;
};

struct ListedSubscription {
    std::string name;
    std::uint32_t requested_ms = 0;
    std::vector<ListedItem> items;  // in the engine's item order
};

// None when the row does not list the subscription.
std::optional<ListedSubscription> listed_subscription(const live::ConnSnapshot& row, opc_engine::SubId sub);

// The names of every subscription the row lists, and of those this run created on the connection.
std::vector<std::string> subscription_names(const live::ConnSnapshot& row, const live::LiveLink& live);

// "Subscription n" with the smallest n from 1 that is none of `taken`.
std::string next_subscription_name(const std::vector<std::string>& taken);

// The subscription record the live entry keeps of `sub`; null without one.
const live::CreatedSubscription* created_subscription(const live::LiveEntry& entry, opc_engine::SubId sub);

}  // namespace opc_ui::subscriptions
