// The stream driver of a bench broker client: plain TCP, or TLS after a server handshake of at most
// 10 s. It runs on completion handlers, not on a task: an idle client costs its socket, one small
// object with the pending read and keep-alive wait, and its session. Received bytes are kept only
// while a packet is incomplete; sent packets queue in one buffer that a write chain, started when
// the turn that queued the first bytes ends (broker_turn.hpp), drains in as few writes as the socket
// takes.
//
// The caller has counted the stream in the broker's `connections`; the driver gives the count back
// once the stream is closed and the last completion handler has run.
#pragma once

#include <mqtt_engine/sim/broker_core.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <memory>

namespace asio::ssl {
class context;
}

namespace mqtt_engine::sim::broker {

// A client's socket, bound to the runtime's I/O context rather than to a type-erased executor: the
// socket and every operation pending on it carry a copy of the executor, and an idle client has
// one waiting all the time.
using ClientSocket = asio::basic_stream_socket<asio::ip::tcp, asio::io_context::executor_type>;

void serve_plain(std::shared_ptr<BrokerCore> core, ClientSocket socket);
void serve_tls(std::shared_ptr<BrokerCore> core, ClientSocket socket, std::shared_ptr<asio::ssl::context> context);

}  // namespace mqtt_engine::sim::broker
