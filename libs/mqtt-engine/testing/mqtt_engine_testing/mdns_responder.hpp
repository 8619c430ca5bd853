// A scripted mDNS responder for the broker search's tests: a UDP socket on 127.0.0.1 that answers
// each query it receives with the datagrams the test chooses, by unicast to the asking port. The
// search is pointed at it, so nothing goes to a multicast group or leaves this computer.
#pragma once

#include <mqtt_engine/discover/dns_message.hpp>

#include <asio/ip/udp.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mdns_test {

using Bytes = std::vector<std::uint8_t>;

// A response message built record by record, names written without compression.
class ResponseBuilder {
public:
    ResponseBuilder& ptr(std::string_view name, const mqtt_engine::discover::dns::Name& target);
    ResponseBuilder& srv(const mqtt_engine::discover::dns::Name& name, std::string_view host, std::uint16_t port);
    ResponseBuilder& txt(const mqtt_engine::discover::dns::Name& name, const std::vector<std::string>& items);
    ResponseBuilder& a(std::string_view host, std::string_view address);
    ResponseBuilder& aaaa(std::string_view host, std::string_view address);
    Bytes bytes(std::uint16_t id = 0) const;

private:
    ResponseBuilder& record(const mqtt_engine::discover::dns::Name& name, std::uint16_t type, const Bytes& data);
    Bytes records_;
    std::uint16_t count_ = 0;
};

// "Instance" followed by the labels of `service_type`.
mqtt_engine::discover::dns::Name instance(std::string_view label, std::string_view service_type);

class LoopbackResponder {
public:
    using Script = std::function<std::vector<Bytes>(const mqtt_engine::discover::dns::Message& query)>;
    explicit LoopbackResponder(Script script);
    ~LoopbackResponder();
    LoopbackResponder(const LoopbackResponder&) = delete;
    LoopbackResponder& operator=(const LoopbackResponder&) = delete;

    asio::ip::udp::endpoint endpoint() const;
    // Every query received so far.
    std::vector<mqtt_engine::discover::dns::Message> queries() const;

private:
    void run();

    Script script_;
    asio::io_context ctx_{1};
    asio::ip::udp::socket socket_{ctx_};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<mqtt_engine::discover::dns::Message> queries_;
    std::thread thread_;
};

}  // namespace mdns_test
