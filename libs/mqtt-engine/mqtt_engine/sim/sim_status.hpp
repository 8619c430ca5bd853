// What the running bench simulator looks like from outside: its broker's connected clients and the
// sessions waiting on a timer, and the snapshot the engine keeps in its shared state for the views.
// Plain values only, so the shared state can hold a snapshot without knowing the simulator.
#pragma once

#include <mqtt_engine/sim/sim_fault.hpp>

#include <asio/ip/tcp.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mqtt_engine::sim::broker {

struct ClientRow {
    std::string client_id;
    std::string role;
    std::string version;  // "5.0" or "3.1.1"
    std::size_t subscriptions = 0;
    std::size_t in_flight = 0;
    std::size_t queued = 0;
    std::uint16_t keep_alive = 0;
    std::uint16_t receive_maximum = 0;
    friend bool operator==(const ClientRow&, const ClientRow&) = default;
};

// What waits for an offline session: its delayed will, or the end of the session itself.
enum class Waiting : std::uint8_t { WillDue, SessionExpires };

struct WaitingRow {
    std::string client_id;
    std::uint64_t seconds = 0;
    Waiting kind = Waiting::WillDue;
    friend bool operator==(const WaitingRow&, const WaitingRow&) = default;
};

}  // namespace mqtt_engine::sim::broker

namespace mqtt_engine::sim {

struct SimStatus {
    std::string broker_url;
    std::vector<broker::ClientRow> clients;
    std::vector<std::string> retained_topics;
    std::vector<SimFault> faults;  // the faults switched on, ascending
    std::vector<broker::WaitingRow> waiting;
    asio::ip::tcp::endpoint listen_address;
    std::uint8_t bd_seq = 0;
    std::uint64_t messages = 0;
    std::uint64_t dropped = 0;  // copies dropped for want of room in a client's queues
    bool restarting = false;
    bool edge_online = false;
    friend bool operator==(const SimStatus&, const SimStatus&) = default;
};

}  // namespace mqtt_engine::sim
