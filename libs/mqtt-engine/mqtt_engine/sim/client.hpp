// The small MQTT client of the bench simulator's own publishers and edge node. It connects over TCP
// to the bench broker like any outside client, so its traffic shows in the broker's statistics and in
// any session the user opens there. It answers the broker's QoS 1 and 2 deliveries, pings at half its
// keep alive and never resends: a simulated client that loses its connection simply starts over.
#pragma once

#include <mqtt_engine/task_handle.hpp>

#include <mqtt_core/packet.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mqtt_engine::sim {

// The largest CONNACK a connection attempt waits for, and the largest packet the reader takes later.
inline constexpr std::uint64_t connack_limit = 1'048'576;
inline constexpr std::uint64_t client_read_limit = 16'777'216;

class SimClient {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Connects within 5 s, sends the CONNECT and waits at most 5 s more for an accepting CONNACK.
    // Errors: "deadline has elapsed", "closed before CONNACK", the decoder's text, or "refused: "
    // and the received packet's debug text.
    static asio::awaitable<hvx_core::Result<std::unique_ptr<SimClient>>> connect(mqtt_core::Connect packet,
                                                                               asio::ip::tcp::endpoint broker);

    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;
    // Aborts the writer, reader and pinger; the connection closes without a DISCONNECT.
    ~SimClient();

    // Queues a PUBLISH (QoS 1 with the next packet id when `qos1`, else QoS 0); the properties go out
    // for MQTT 5 only. False when it does not encode or the writer is gone.
    bool publish(std::string topic, Bytes payload, bool qos1, mqtt_core::Properties props = {});
    // Queues a SUBSCRIBE of one filter at QoS 0 with all options off; the SUBACK is not looked at.
    void subscribe(std::string filter);

    // The PUBLISH bodies the broker delivers; disconnected once the reader has ended.
    hvx_core::Receiver<mqtt_core::Publish>& incoming() { return incoming_; }
    mqtt_core::Version version() const { return version_; }
    // 1, 2, ... 65535, 1, ...: shared by PUBLISH and SUBSCRIBE.
    std::uint16_t next_packet_id();

private:
    SimClient() = default;
    bool queue(const mqtt_core::Packet& packet);

    std::shared_ptr<asio::ip::tcp::socket> socket_;
    hvx_core::Sender<Bytes> outgoing_;
    hvx_core::Receiver<mqtt_core::Publish> incoming_;
    std::vector<engine::TaskHandle> tasks_;  // writer, reader, pinger
    std::uint16_t last_packet_id_ = 0;
    mqtt_core::Version version_ = mqtt_core::Version::V5;
};

}  // namespace mqtt_engine::sim
