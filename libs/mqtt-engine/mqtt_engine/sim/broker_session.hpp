// One client identifier's session on the bench broker: what outlives a network connection
// (subscriptions, messages in flight and queued, the will, the expiry) and the link to the connection
// attached now. Every operation runs with the broker state's mutex held.
#pragma once

#include <mqtt_engine/sim/broker_subscriptions.hpp>
#include <mqtt_engine/sim/on_demand.hpp>

#include <mqtt_core/packet.hpp>

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace mqtt_engine::sim::broker {

using Clock = std::chrono::steady_clock;
// A time that never comes.
inline constexpr Clock::time_point never = Clock::time_point::max();
using mqtt_core::Version;

// One message as the broker keeps and routes it.
struct BrokerMessage {
    std::string topic;
    mqtt_core::Bytes payload;
    mqtt_core::Properties props;
    std::optional<std::string> from;  // the publishing client, for No Local; none for the broker's own
    std::optional<Clock::time_point> expires_at;
    bool retain = false;
    std::uint8_t qos = 0;
};

// The sending side of a client connection as its session sees it. Every call comes with the broker
// state's mutex held; neither call waits or ends the connection on the spot.
class ConnectionIo : public std::enable_shared_from_this<ConnectionIo> {
public:
    virtual ~ConnectionIo() = default;
    // Queues encoded bytes behind everything sent before.
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    // Ends the connection without its will (a takeover, a broker restart): what was queued before
    // still goes out, then the stream closes.
    virtual void kick() = 0;
    // Ends the connection and closes its stream at once (the broker stops). Without the mutex.
    virtual void stop() = 0;
    // The deadline passed: the client was silent too long, or a handshake or closing took too long.
    virtual void expire() = 0;
    // The drain deadline passed: what was queued for the client has not all been written for too long.
    virtual void stall() = 0;
    // Whether a message of `bytes` fits in what the connection holds unsent.
    virtual bool can_take(std::size_t bytes) const = 0;
    // Whether the client has yet to send a CONNECT the broker accepted (or to finish its TLS
    // handshake) and the connection is not ending.
    virtual bool awaiting_connect() const = 0;
    // Closes the connection at once, saying nothing to the client: a newcomer takes its place.
    virtual void give_way() = 0;

    // When the connection must next have heard from its client (or finished its handshake or its
    // closing). One broker-wide sweep watches every deadline, so that a connection needs no timer
    // of its own. On the runtime's thread only.
    Clock::time_point deadline = Clock::time_point::max();
    // When what is queued unsent must have drained; the same sweep watches it.
    Clock::time_point drain_deadline = Clock::time_point::max();

private:
    friend class LiveConnections;
    ConnectionIo* live_prev_ = nullptr;
    ConnectionIo* live_next_ = nullptr;
};

// Every open connection, so that a stopping broker can close even those without a session yet.
class LiveConnections {
public:
    void add(ConnectionIo& c);
    void remove(ConnectionIo& c);
    // Stops them all; safe while stopping removes them.
    void stop_all();
    // Stalls those whose drain deadline, and expires those whose deadline, is not after `now`.
    void expire_due(Clock::time_point now);
    // The connection accepted first of those still awaiting their CONNECT; none when every one
    // has sent it.
    std::shared_ptr<ConnectionIo> oldest_awaiting_connect();

private:
    std::mutex mutex_;
    ConnectionIo* first_ = nullptr;  // the newest
    ConnectionIo* last_ = nullptr;   // the oldest
};

// The connection attached to a session (`BrokerSession::connection_number` is its number).
struct ConnectionLink {
    std::weak_ptr<ConnectionIo> io;

    void send(std::span<const std::uint8_t> bytes) const {
        if (auto c = io.lock()) c->send(bytes);
    }
    void kick() const {
        if (auto c = io.lock()) c->kick();
    }
    bool can_take(std::size_t bytes) const {
        auto c = io.lock();
        return !c || c->can_take(bytes);
    }
};

// A PUBLISH sent to the client and not yet fully acknowledged.
struct InFlight {
    enum State : std::uint8_t { AwaitPuback = 0, AwaitPubrec = 1, AwaitPubcomp = 2 };
    mqtt_core::Publish publish;  // as sent, without a topic alias
    State state = AwaitPuback;
};

// A connected client's will and its Will Delay Interval in seconds.
struct SessionWill {
    BrokerMessage message;
    std::uint32_t delay = 0;
};

struct PendingWill {
    BrokerMessage message;
    Clock::time_point due;
};

inline constexpr std::size_t session_queue_limit = 10'000;

// What became of a PUBLISH handed to the connection.
enum class SendOutcome : std::uint8_t {
    Sent,
    Skipped,  // it does not encode or is larger than the client takes: dropped as if delivered
    Full,     // the connection holds all it may unsent: nothing was sent or recorded
};

// What a session holds only while messages are under way or topic aliases are in use: copies
// waiting for the window, those in flight, QoS 2 identifiers received, and the aliases of both
// directions. A quiet session has none of it.
struct SessionFlows {
    std::list<BrokerMessage> queue;
    std::map<std::uint16_t, InFlight> in_flight;
    std::set<std::uint16_t> inbound_qos2;
    std::unordered_map<std::string, std::uint16_t> alias_by_topic;
    std::unordered_map<std::uint16_t, std::string> topic_by_alias;
    std::uint16_t aliases_assigned = 0;

    bool empty() const {
        return queue.empty() && in_flight.empty() && inbound_qos2.empty() && alias_by_topic.empty() &&
               topic_by_alias.empty() && aliases_assigned == 0;
    }
};

// Kept under its client identifier in `BrokerState::sessions`.
struct BrokerSession {
    BrokerSubscriptions subscriptions;
    OnDemand<SessionFlows> flows;
    // On the heap: most clients have no will, and every idle session pays for what is inline.
    std::unique_ptr<SessionWill> will;
    std::unique_ptr<PendingWill> pending_will;
    // When the session ends while no connection is attached; `never` while one is, or when it
    // outlives every wait. Not an optional: every idle session would pay for the flag's padding.
    Clock::time_point expires_at = never;
    std::optional<ConnectionLink> link;
    std::uint64_t connection_number = 0;
    // The largest packet the client takes (its CONNECT's Maximum Packet Size); none: no limit.
    std::optional<std::uint32_t> client_maximum_packet_size;
    std::uint32_t session_expiry = 0;
    // Ordered so that an idle session, which every connected client has, packs without holes.
    std::uint16_t keep_alive = 0;
    std::uint16_t client_receive_maximum = 65535;
    std::uint16_t client_topic_alias_maximum = 0;
    std::uint16_t last_packet_id = 0;
    Version version = Version::V5;
    bool persistent = false;

    // Encodes the packet for the session's version into the outbox of the attached connection;
    // nothing without one.
    void send(const mqtt_core::Packet& packet) const;
    // Encodes a packet that holds a PUBLISH; none when it does not encode or is larger than the
    // client takes.
    std::optional<std::vector<std::uint8_t>> encode_publish(const mqtt_core::Packet& publish) const;
    // Sends one copy now, queues it for the in-flight window and the connection's room, or drops it
    // (expired, QoS 0 offline, larger than the client takes, no room). False when it was dropped
    // for want of room: QoS 0 past what the connection holds unsent, QoS 1 and 2 past the queue.
    bool deliver(BrokerMessage copy, bool outbound_aliases);
    SendOutcome send_publish(const BrokerMessage& copy, std::optional<std::uint16_t> pid, bool outbound_aliases);
    // Moves queued copies into the window while it and the connection have room.
    void pump(bool outbound_aliases);

    void on_puback(std::uint16_t pid, bool outbound_aliases);
    void on_pubcomp(std::uint16_t pid, bool outbound_aliases);
    void on_pubrec(std::uint16_t pid, std::uint8_t reason, bool outbound_aliases);
    void on_pubrel(std::uint16_t pid);
    // On a resumed session: everything in flight again (PUBREL for those past PUBREC), then the queue.
    void resend_in_flight(bool outbound_aliases);
    // A new connection: the aliases of the last one are forgotten.
    void forget_aliases();
    // A QoS 2 identifier received: false when it was there already (a duplicate).
    bool receive_qos2(std::uint16_t pid);
    std::size_t in_flight_count() const;
    std::size_t queued_count() const;

private:
    std::uint16_t next_packet_id();
    bool window_open() const { return link && in_flight_count() < client_receive_maximum; }
};

}  // namespace mqtt_engine::sim::broker
