// Relays the connections of the bench's second loopback listener (the other address family) byte
// for byte to the bench's own listener, so that they reach the server like any other client.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <memory>

namespace opc_engine::sim {

// Accepts on `listener` until it is closed, each connection relayed by a task of its own (running on
// after the forwarder ends, until its connections end). A failed accept is retried after 50 ms.
asio::awaitable<void> loopback_forwarder(std::shared_ptr<asio::ip::tcp::acceptor> listener, asio::ip::tcp::endpoint target);

// Connects to `target` (a refusal closes `client` without a byte) and copies both ways until each
// side has ended its stream; the end of one direction is passed on as a shutdown of sending, so a
// client that half-closes still receives the rest of the answer. An error ends both directions.
asio::awaitable<void> relay_connection(asio::ip::tcp::socket client, asio::ip::tcp::endpoint target);

}  // namespace opc_engine::sim
