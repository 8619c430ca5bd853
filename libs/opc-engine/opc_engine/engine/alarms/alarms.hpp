// The alarm commands of a connection: an event subscription (one subscription with one event
// item), ConditionRefresh, Acknowledge and Confirm. Each runs as a task of its own.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/tasks.hpp>
#include <opc_engine/stack/services.hpp>

#include <asio/awaitable.hpp>

#include <memory>

namespace opc_engine::engine::alarms {

// The item's client handle: the SubId with its top bit set, apart from any data item's handle.
inline std::uint32_t event_client_handle(SubId sub) { return sub.value | 0x80000000u; }

// Registers the record, makes the subscription and its event item, judges the server's verdict
// on the filter, hands the field lists to the sink and asks for a condition refresh. Its outcome
// shows in the record; failures also go to the error queue.
asio::awaitable<void> create_event_subscription(std::shared_ptr<shared::Shared> shared,
                                                hvx_core::WatchReceiver<SessionSlot> session,
                                                CreateEventSubscription command);

// ConditionRefresh for one event subscription (on the Server object when the ConditionType
// object does not take the call); the record's refresh follows.
asio::awaitable<stack::Adapted<stack::CallOutcome>> refresh_conditions(shared::Shared& shared, ConnId conn, SubId sub,
                                                                       ua::client::Session& session);

asio::awaitable<shared::Outcome> condition_refresh(std::shared_ptr<shared::Shared> shared, ConnId conn,
                                                   ua::client::Session& session, ConditionRefresh command);
// Acknowledge or Confirm; a stale event answer resynchronises the condition table.
asio::awaitable<shared::Outcome> acknowledge(std::shared_ptr<shared::Shared> shared, ConnId conn,
                                             ua::client::Session& session, opc_core::NodeId condition,
                                             opc_core::ByteString event_id, std::string comment,
                                             shared::ConditionMethod method);

}  // namespace opc_engine::engine::alarms
