// Changes of a subscription already on the server: its publishing interval, its publishing
// mode, and the sampling and queue of its items. Each looks the record up, asks the server and
// records what it granted; a refusal is reported and leaves the record as it was.
#pragma once

#include <opc_engine/engine/sub/task.hpp>

namespace opc_engine::engine::sub {

asio::awaitable<void> modify_subscription(SubTask& task, ModifySubscription command);
asio::awaitable<void> set_publishing(SubTask& task, SubId sub, bool enabled);
asio::awaitable<void> modify_items(SubTask& task, ModifyItems command);

}  // namespace opc_engine::engine::sub
