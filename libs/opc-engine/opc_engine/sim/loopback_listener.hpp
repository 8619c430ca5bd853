// The bench's listening socket on a loopback address. The bench trusts unknown client certificates,
// so it is never reachable from another machine. When its usual port is taken it may move to a port
// the system picks, but only for the two errors that mean "this port": any other failure is the
// user's to see as it is.
#pragma once

#include <hvx_core/result.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace opc_engine::sim {

// EADDRINUSE (another program listens there) or EACCES (a port the user may not bind).
bool port_refused(const std::error_code& error);

// Binds and listens on `host`:`port`; `host` must be a loopback address. With `any_port_when_taken`
// a first bind refused for its port is tried once more on port 0, with a warning in the log.
hvx_core::Result<std::shared_ptr<asio::ip::tcp::acceptor>> listen_on_loopback(asio::io_context& io, const std::string& host,
                                                                             std::uint16_t port, bool any_port_when_taken);

// A listener on the loopback address of the other family with the same port ([::1] for 127.x.x.x,
// 127.0.0.1 for ::1), so that a client whose "localhost" is the other family finds the bench too;
// none (with a debug line) when `bound` is no loopback address or the other one cannot be bound.
std::shared_ptr<asio::ip::tcp::acceptor> listen_on_other_loopback(asio::io_context& io, const asio::ip::tcp::endpoint& bound);

}  // namespace opc_engine::sim
