// The builders of a connection row's subscription rows: one row per subscription the window
// created that the engine knows, with one item row per monitored item. An item row is kept in the
// cache and shared until its item, the metadata or the node index moves.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/value.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <set>
#include <vector>

namespace opc_ui::subscriptions {

struct SubscriptionInputs {
    const live::LiveEntry& entry;
    const opc_engine::engine::shared::ConnRecord& record;
    const std::set<opc_engine::SubId>& charted;  // the subscriptions whose items carry their history
    std::int64_t wall_ms = 0;
    std::chrono::steady_clock::time_point steady_now;
};

// The rows in the live entry's creation order; a subscription the engine does not know yet is
// left out.
std::vector<items::SubscriptionRow> subscription_rows(live::LiveCache& cache, const SubscriptionInputs& in);

// 0 for an integer scalar; else from the metadata's range: a span of 1000 or more 0, of 10 or
// more 1, else (and without a range) 2.
std::uint8_t item_decimals(const opc_core::Value& value, const live::ItemMeta* meta);

// The failure of the item's creation, else the value's status, else Bad_WaitingForInitialData
// while nothing arrived, else Good.
std::uint32_t item_status(const opc_engine::engine::shared::ItemState& item);

// The notifications of the messages received in the last 5 s over the oldest message's age in
// seconds, clamped to 1 .. 5; 0 without messages.
float notifications_per_s(const std::deque<opc_engine::engine::shared::MessageRecord>& log,
                          std::chrono::steady_clock::time_point now);

// Uncertain, with a server timestamp, more than 5 s old.
bool is_stale(std::uint32_t status, std::int64_t server_time_ms, std::int64_t age_ms);

}  // namespace opc_ui::subscriptions
