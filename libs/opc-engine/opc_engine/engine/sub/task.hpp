// The subscription task of one connection: it takes the connection's seven subscription commands
// one at a time, in arrival order, carries each out against the server (all its calls included)
// before the next, and keeps the connection's subscription records. It answers no command
// directly: every outcome is a change of the records or an error in the engine's error queue.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/sub/handler.hpp>
#include <opc_engine/engine/tasks.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/watch.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace opc_engine::engine::sub {

// The connection's defaults for a subscription that names none.
struct SubDefaults {
    std::uint32_t publishing_ms = 1'000;
    std::uint32_t keep_alive_count = 10;
    std::uint32_t lifetime_count = 100;
};

struct SubTaskStart {
    ConnId conn;
    std::shared_ptr<shared::Shared> shared;
    hvx_core::WatchReceiver<SessionSlot> session;
    hvx_core::Receiver<Command> commands;
    SubDefaults defaults;
    std::size_t message_log_limit = 10'000;
    std::size_t history_limit = 600;
    std::chrono::seconds stats_window{60};
};

// The layer's record of one subscription and the handler it calls.
struct LiveSubscription {
    std::shared_ptr<ua::client::Subscription> subscription;
    std::shared_ptr<NotificationHandler> handler;
};

// What the task keeps between commands.
struct SubTask {
    SubTaskStart start;
    std::optional<std::size_t> items_per_call;  // learnt from the server once per connection
    std::unordered_map<SubId, LiveSubscription> live;
};

// Returns when the command channel is closed and every queued command has been carried out.
asio::awaitable<void> run(SubTaskStart start);

// One command, carried out completely.
asio::awaitable<void> handle(SubTask& task, Command command);

// The label of a new item: its display name, else the browsed node's display name, else the
// NodeId's text ("ns=2;s=Pump", or "i=2258" for namespace 0).
std::string item_label(const shared::ConnRecord& record, const ItemRequest& request);

// The lifetime count sent with `keep_alive_count`: at least three keep-alive intervals.
std::uint32_t lifetime_for(std::uint32_t lifetime_count, std::uint32_t keep_alive_count);

}  // namespace opc_engine::engine::sub
