// The bench broker's shared state: the settings it runs with, every client's session, the retained
// messages and the counters the status and $SYS topics show. `handle` is the one way a message enters
// the broker: client publishes, wills and the simulator's own publications all go through it.
//
// Everything runs on the engine's single-threaded runtime; the state is still changed only with its
// mutex held, and the mutex is never held across a wait.
#pragma once

#include <mqtt_engine/sim/broker_session.hpp>
#include <mqtt_engine/sim/sim_config.hpp>
#include <mqtt_engine/sim/sim_status.hpp>
#include <mqtt_engine/task_handle.hpp>

#include <hvx_core/text_map.hpp>

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace mqtt_engine::sim::broker {

// Clients the broker serves at once at most; a further connection is closed as soon as it is
// accepted, so a runaway client cannot exhaust the engine's memory or descriptors.
inline constexpr std::size_t max_connections = 4096;

struct BrokerState {
    std::optional<Clock::time_point> down_until;  // the restart pause
    hvx_core::TextMap<BrokerSession> sessions;  // looked up by a string_view without a copy
    std::unordered_map<std::string, std::string> roles;
    std::unordered_map<std::string, std::uint64_t> shared_cursors;  // group, U+0000, filter
    std::map<std::string, BrokerMessage> retained;
    std::uint64_t messages = 0;
    std::uint64_t dropped = 0;       // copies dropped for want of room in a client's queues
    std::size_t outgoing_bytes = 0;  // what every connection holds unsent
    std::uint32_t next_client_number = 0;
    std::size_t connections = 0;  // accepted streams not yet closed
    bool stopped = false;         // the simulator stopped: no session timer is started any more

    BrokerSession* find(std::string_view client_id);
};

struct BrokerStats {
    std::vector<ClientRow> clients;
    std::vector<std::string> retained_topics;
    std::uint64_t messages = 0;
    std::uint64_t dropped = 0;
    bool restarting = false;
    std::vector<WaitingRow> waiting;
    friend bool operator==(const BrokerStats&, const BrokerStats&) = default;
};

class BrokerCore {
public:
    BrokerCore(SimConfig config, asio::ip::tcp::endpoint listen_address, asio::ip::tcp::endpoint clients_address);

    const SimConfig config;
    const asio::ip::tcp::endpoint listen_address;
    const asio::ip::tcp::endpoint clients_address;
    // The most clients served at once, fixed at the start from the descriptor limit of the time
    // (`hvx_core::process_connection_cap`).
    const std::size_t connection_cap;

    std::mutex mutex;
    BrokerState state;  // only with `mutex` held

    // The time the connections' deadlines are set by and the sweep compares them with.
    Clock::time_point now() const { return config.deadline_clock ? config.deadline_clock() : Clock::now(); }

    std::atomic<std::uint64_t> next_connection{1};
    // What every connection holds of packets still arriving, against `max_incomplete_bytes`.
    std::atomic<std::size_t> incomplete_bytes{0};
    LiveConnections live;

    // Routes one message: retained store, then a copy to every matching session and to one member of
    // every matching shared group. Takes the mutex itself.
    void handle(BrokerMessage message);
    // Whether any subscription of any session matches the topic (caller holds the mutex).
    bool has_subscriber_locked(std::string_view topic) const;
    // One pass over the state for the status and $SYS. Takes the mutex itself.
    BrokerStats stats();

    // The task registry: finished tasks are dropped whenever one is added.
    void add_task(engine::TaskHandle task);
    void abort_tasks();

private:
    std::mutex tasks_mutex_;
    std::vector<engine::TaskHandle> tasks_;
};

// The properties a subscriber receives of a message: the six kinds a publisher gives for its readers,
// in the publisher's order.
mqtt_core::Properties forwardable(const mqtt_core::Properties& props);

}  // namespace mqtt_engine::sim::broker
