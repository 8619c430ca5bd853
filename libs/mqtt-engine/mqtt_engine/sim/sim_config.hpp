// The settings the bench simulator is started with. The broker keeps a copy for its whole life.
#pragma once

#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace asio::ssl {
class context;
}

namespace mqtt_engine {

struct SimConfig {
    std::string group_id = "Bench";
    std::string edge_node_id = "bench-edge";
    // When set the broker demands exactly this user name and password.
    std::optional<std::pair<std::string, std::string>> credentials;
    std::optional<std::uint32_t> max_session_expiry;
    std::optional<std::uint32_t> maximum_packet_size;  // announced only
    asio::ip::tcp::endpoint listen{asio::ip::make_address_v4("127.0.0.1"), 0};
    // The broker is an open door when it listens beyond this computer: an address other than loopback
    // is refused unless the user confirmed it here, and even then only with credentials or TLS.
    bool confirm_non_loopback = false;
    double time_scale = 1.0;
    std::uint64_t restart_delay_ms = 1800;
    std::uint64_t sys_interval_ms = 10000;  // 0: no $SYS topics at all
    std::shared_ptr<asio::ssl::context> tls;  // set: the main listener speaks TLS
    std::optional<std::uint16_t> server_keep_alive;
    std::uint16_t receive_maximum = 100;      // announced only
    std::uint16_t topic_alias_maximum = 32;
    bool simulated_clients = true;
    bool retain_available = true;
    bool shared_subscriptions = true;
    bool outbound_aliases = true;
    std::uint8_t maximum_qos = 2;
    // What one client's connection holds of messages its socket has not taken yet. A QoS 0 message
    // past either bound is dropped and counted; QoS 1 and 2 wait in the session's queue as they do
    // for a full in-flight window. One message is always taken into an empty queue, however large.
    std::size_t max_queued_messages = 1000;
    std::size_t max_queued_bytes = 16 * 1024 * 1024;  // a packet of the largest size the broker reads
    // A client whose socket has not taken all that was queued for it within this time (from the
    // moment the queue stopped being empty) is closed.
    std::uint32_t drain_timeout_ms = 30000;
    // What all connections together hold of packets still arriving; a connection whose unfinished
    // packet would pass it is closed. Room for a few packets of the largest size the broker reads
    // (16 MiB; a buffer grows in steps, so it may hold up to twice what arrived).
    std::size_t max_incomplete_bytes = 64 * 1024 * 1024;
    // The clock of the connections' deadlines (first packet, keep alive, handshake, closing, writes
    // that do not drain); none: the steady clock. Tests hand in one they move by hand.
    std::function<std::chrono::steady_clock::time_point()> deadline_clock;
};

}  // namespace mqtt_engine
