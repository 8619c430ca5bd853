// How a service task of a connection obtains the live session, or learns why there is none.
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/tasks.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <asio/awaitable.hpp>

#include <expected>
#include <memory>

namespace opc_engine::engine::conn {

using SessionLookup = std::expected<std::shared_ptr<stack::ClientSession>, shared::EngineError>;

// Waits, without a bound, while the connection is still opening its first session; then the live
// session, the failure the connection recorded when it ended, "the connection {} ended before it
// was ready", or "the connection {} is closed" when the connection task went away meanwhile.
asio::awaitable<SessionLookup> wait_for_session(const shared::Shared& shared,
                                                hvx_core::WatchReceiver<SessionSlot>& session, ConnId conn);

}  // namespace opc_engine::engine::conn
