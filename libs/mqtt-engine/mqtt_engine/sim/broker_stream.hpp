// The byte stream under one bench broker connection, plain TCP or TLS, behind one small interface so
// that the MQTT conversation is written once. One read and one write may be under way at a time.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/buffer.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <system_error>
#include <vector>

namespace asio::ssl {
class context;
}

namespace mqtt_engine::sim::broker {

class BrokerStream {
public:
    virtual ~BrokerStream() = default;
    // Appends what arrived to `buffer`; an error (end of stream included) when nothing can come.
    virtual asio::awaitable<std::error_code> read_some(std::vector<std::uint8_t>& buffer) = 0;
    virtual asio::awaitable<std::error_code> write(const std::vector<asio::const_buffer>& buffers) = 0;
    // Ends the sending direction (for TLS with its closing alert).
    virtual asio::awaitable<void> shutdown_send() = 0;
    // Closes the stream at once; a read under way ends with an error.
    virtual void close() = 0;
};

std::shared_ptr<BrokerStream> plain_stream(asio::ip::tcp::socket socket);

// Runs the TLS server handshake within 10 s; none when it failed or took longer.
asio::awaitable<std::shared_ptr<BrokerStream>> tls_stream(asio::ip::tcp::socket socket,
                                                          std::shared_ptr<asio::ssl::context> context);

}  // namespace mqtt_engine::sim::broker
