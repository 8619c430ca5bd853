// The monitored items of a subscription on the server: made in batches no larger than the
// server takes in one call (its MaxMonitoredItemsPerCall, read once per connection), each answer
// recorded in its item, then the display names and data types of their nodes read once.
#pragma once

#include <opc_engine/engine/sub/task.hpp>

#include <ua/client/session.hpp>

namespace opc_engine::engine::sub {

inline constexpr std::size_t default_items_per_call = 1'000;

asio::awaitable<void> create_items(SubTask& task, ua::client::Session& session, ua::client::Subscription& subscription,
                                   SubId sub, const std::vector<ItemRequest>& items);
asio::awaitable<void> read_item_attributes(SubTask& task, ua::client::Session& session, SubId sub,
                                           const std::vector<ItemRequest>& items);
// Marks the listed items failed with the error's status (Bad_UnexpectedError without one) and
// reports the error; the subscription's own state stays.
void fail_items(shared::Shared& shared, ConnId conn, SubId sub, const std::vector<ItemRequest>& items,
                const shared::EngineError& error);

}  // namespace opc_engine::engine::sub
