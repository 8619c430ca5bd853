// One client connection of the bench broker: optional TLS, the CONNECT checks and CONNACK, the
// packet loop with keep-alive supervision, and the end with its will and session expiry. A writer
// task owns the sending side; everyone else puts encoded packets into the connection's outbox.
#pragma once

#include <mqtt_engine/sim/broker_core.hpp>
#include <mqtt_engine/sim/broker_stream.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mqtt_engine::sim::broker {

// The largest packet the broker reads, whatever it announces as its Maximum Packet Size.
inline constexpr std::size_t max_frame_size = 16'777'216;

// The next whole packet at the front of received bytes.
struct FrameTake {
    enum Kind : std::uint8_t { Incomplete, Packet, Failure } kind = Incomplete;
    std::size_t length = 0;  // of the packet, when kind is Packet
};
FrameTake take_frame(std::span<const std::uint8_t> bytes);

// The task the listener starts for every accepted stream; returns when the connection is over.
asio::awaitable<void> serve_connection(std::shared_ptr<BrokerCore> core, asio::ip::tcp::socket socket,
                                       std::shared_ptr<asio::ssl::context> tls);

// The MQTT conversation on an established stream.
asio::awaitable<void> broker_connection(std::shared_ptr<BrokerStream> stream, std::shared_ptr<BrokerCore> core);

// Publishes a delayed will or ends an expired session at `due`, unless a connection attached since.
asio::awaitable<void> session_timer(std::shared_ptr<BrokerCore> core, std::string client_id,
                                    std::uint64_t connection_number, Clock::time_point due);

}  // namespace mqtt_engine::sim::broker
