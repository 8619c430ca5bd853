// The MQTT conversation of one bench broker client: the CONNECT checks and CONNACK, every later
// packet, and the end with its will and session expiry. It neither reads nor waits: the stream
// driver (broker_stream) hands it whole packets and sends what it queues.
#pragma once

#include <mqtt_engine/sim/broker_core.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mqtt_engine::sim::broker {

// The largest packet the broker reads, whatever it announces as its Maximum Packet Size.
inline constexpr std::size_t max_frame_size = 16'777'216;

// The next whole packet at the front of received bytes.
struct FrameTake {
    enum Kind : std::uint8_t { Incomplete, Packet, Failure } kind = Incomplete;
    std::size_t length = 0;  // of the packet, when kind is Packet
};
FrameTake take_frame(std::span<const std::uint8_t> bytes);
// What the incomplete packet at the front of received bytes still lacks; 0 while its length is not
// known yet (or when it is no incomplete packet).
std::size_t frame_lacking(std::span<const std::uint8_t> bytes);

class Connection {
public:
    enum class Step : std::uint8_t { Continue, End, EndWithoutWill };

    explicit Connection(std::shared_ptr<BrokerCore> core) : core_(std::move(core)) {}

    // The first packet: true when it was a CONNECT the broker accepted. `io`, the stream that owns
    // this connection, answers it; the session keeps a weak link to it. (Not kept here: every idle
    // client would pay for the reference.)
    bool open(std::span<const std::uint8_t> bytes, ConnectionIo& io);
    Step on_frame(std::span<const std::uint8_t> bytes);
    // The connection ends without its will (kicked by a takeover or a restart).
    void disarm_will() { will_armed_ = false; }
    // The connection has room to send again: the session's queue moves on. Takes the broker's mutex.
    void resume_queue();
    // The end of an accepted connection: detach, will, timers. Takes the broker's mutex itself.
    void finish(const asio::any_io_executor& executor);

    bool accepted() const { return accepted_; }
    std::uint16_t keep_alive() const { return keep_alive_; }
    BrokerCore& core() const { return *core_; }

private:
    void send_direct(const mqtt_core::Packet& packet, Version version, ConnectionIo& io);
    void send_to_session(const mqtt_core::Packet& packet);
    void refuse(const mqtt_core::Connect& connect, std::uint8_t v5_code, std::uint8_t v311_code, std::string reason,
                ConnectionIo& io);
    bool check_connect(const mqtt_core::Connect& connect, ConnectionIo& io);
    void accept(mqtt_core::Connect& connect, ConnectionIo& io);
    Step dispatch(mqtt_core::Packet& packet);
    Step on_publish(mqtt_core::Publish& publish);
    Step on_subscribe(const mqtt_core::Subscribe& subscribe);
    void on_unsubscribe(const mqtt_core::Unsubscribe& unsubscribe);
    void on_disconnect(const mqtt_core::Disconnect& disconnect);
    // The client's session while this connection is the one attached to it: after a takeover, what
    // the old connection still reads before it ends must not touch the newcomer's session. With the
    // broker's mutex held.
    BrokerSession* attached_session();
    template <class F>
    void with_session(F&& f) {
        std::lock_guard lock(core_->mutex);
        if (BrokerSession* s = attached_session()) f(*s);
    }

    std::shared_ptr<BrokerCore> core_;
    std::uint64_t connection_number_ = 0;
    std::string client_id_;
    Version version_ = Version::V5;
    std::uint16_t keep_alive_ = 0;
    bool will_armed_ = false;
    bool expiry_requested_ = false;  // the CONNECT asked for a Session Expiry Interval above 0
    bool accepted_ = false;
};

// Publishes a delayed will or ends an expired session at `due`, unless a connection attached since.
asio::awaitable<void> session_timer(std::shared_ptr<BrokerCore> core, std::string client_id,
                                    std::uint64_t connection_number, Clock::time_point due);

}  // namespace mqtt_engine::sim::broker
