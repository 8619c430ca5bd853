// The connection task: one per Connect or TestConnect, from the first connect attempt to the
// connection's end. It follows the session event stream into the connection's record, holds the
// trust decision about the server certificate, serves the commands the dispatch forwards, watches
// the channel's traffic, and ends in order: disconnect, release of what it started, final state.
#pragma once

#include <opc_engine/engine/tasks.hpp>

#include <asio/awaitable.hpp>

namespace opc_engine::engine::conn {

asio::awaitable<void> run_connection(ConnectionStart start);

}  // namespace opc_engine::engine::conn
