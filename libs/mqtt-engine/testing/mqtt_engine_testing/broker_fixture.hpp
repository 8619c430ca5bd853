// A bench simulator on a runtime thread of the test's own, and a blocking MQTT client on a loopback
// socket that speaks through the project's codec, so that every byte the broker sends is checked.
#pragma once

#include <mqtt_engine/sim/sim.hpp>

#include <mqtt_core/packet.hpp>

#include <asio/io_context.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>

namespace broker_test {

using namespace mqtt_core;
using mqtt_engine::SimConfig;

class RunningBroker {
public:
    explicit RunningBroker(SimConfig config = quiet_config());
    ~RunningBroker();

    // A configuration without $SYS, so that tests see only their own traffic.
    static SimConfig quiet_config();

    std::uint16_t port() const { return port_; }
    mqtt_engine::sim::SimShared& shared() const;
    mqtt_engine::sim::broker::BrokerCore& core() const { return *shared().core; }
    // Runs `f` on the broker's runtime and waits for it.
    void run_on(std::function<void()> f);
    void fault(mqtt_engine::sim::SimFault id, bool on);

private:
    asio::io_context context_{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::thread thread_;
    std::unique_ptr<mqtt_engine::engine::BenchSim> sim_;
    std::uint16_t port_ = 0;
};

class TestClient {
public:
    // `receive_buffer` set: the socket's receive buffer in bytes, for a client that reads little.
    TestClient(std::uint16_t port, Version version, int receive_buffer = 0);
    ~TestClient();

    // Sends the CONNECT (its version is the client's) and returns the CONNACK.
    std::optional<ConnAck> connect(Connect connect);
    bool send(const Packet& packet);
    // Bytes as they are, a piece of a packet, say.
    bool send_bytes(std::span<const std::uint8_t> bytes);
    // The next packet, or none when the stream ended or stayed silent for `ms`.
    std::optional<Packet> receive(int ms = 3000);
    // The next PUBLISH, answering nothing.
    std::optional<Publish> receive_publish(int ms = 3000);
    // True when the broker closed the stream (after whatever it sent first).
    bool closed_within(int ms);
    void close();
    // Closes with a reset, as a client that crashed does.
    void abort();
    bool subscribe(std::uint16_t pid, std::vector<SubscribeFilter> filters, Properties props = {});
    bool publish(Publish publish);

    Version version;

private:
    int fd_ = -1;
};

Connect make_connect(std::string id, Version version, bool clean = true);
SubscribeFilter filter(std::string text, std::uint8_t qos, bool no_local = false, bool rap = false,
                       std::uint8_t retain_handling = 0);
Publish message(std::string topic, std::string_view payload, std::uint8_t qos = 0, std::uint16_t pid = 0,
                bool retain = false);
std::string text(const Bytes& bytes);
// Polls `condition` for up to 5 s: for states the broker reaches on its own thread with no packet
// to wait on (a connection's end seen by the broker).
bool eventually(const std::function<bool()>& condition);
std::vector<std::uint32_t> subscription_ids(const Properties& props);

}  // namespace broker_test
