// The byte stream to the broker for one connection attempt: a TCP socket, or TLS over one, opened
// within the attempt's deadline; and the framing rule that cuts received bytes into MQTT packets
// (fixed header byte, Remaining Length of 1 to 4 bytes, MQTT 5.0 §2.1.4 and §1.5.5).
//
// Only one coroutine of the session reads and only one writes at a time, which is what both a TCP
// socket and an OpenSSL stream allow; the two halves therefore share one object.
#pragma once

#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/tls_config.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/stream.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace mqtt_engine {

struct SessionSettings;
namespace session {
struct Session;
}

// The largest packet read when the session sets no Maximum Packet Size of its own: the largest
// Remaining Length with its fixed header.
inline constexpr std::uint64_t default_read_limit = 268'435'460;
inline constexpr std::size_t read_buffer_start = 8'192;
inline constexpr std::size_t read_buffer_growth = 64;

class Transport {
public:
    using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

    explicit Transport(asio::ip::tcp::socket socket);
    Transport(std::unique_ptr<TlsStream> stream, std::shared_ptr<asio::ssl::context> context);

    // Appends what arrives to `buffer` (growing it when full); the error as Asio reports it.
    asio::awaitable<std::error_code> read_into(std::vector<std::uint8_t>& buffer);
    // Reads what has arrived, at most `room.size()` bytes: the count, or the error as Asio reports it.
    asio::awaitable<std::pair<std::error_code, std::size_t>> read_some(std::span<std::uint8_t> room);
    // Writes every byte; nothing is buffered here, so a finished write is also flushed.
    asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t> bytes);
    // Ends the sending direction: close_notify for TLS (waiting briefly for the broker's), then the
    // socket's send side.
    asio::awaitable<void> shutdown_send();
    // Closes the socket at once; a read under way ends with an error.
    void close();

    bool secure() const { return std::holds_alternative<std::unique_ptr<TlsStream>>(stream_); }

private:
    std::variant<asio::ip::tcp::socket, std::unique_ptr<TlsStream>> stream_;
    std::shared_ptr<asio::ssl::context> context_;  // kept as long as the stream that uses it
};

// The stream of one attempt with its read buffer and the largest packet it takes.
struct Connection {
    Transport transport;
    std::vector<std::uint8_t> buffer;
    std::uint64_t read_limit = default_read_limit;
};

// What `take_packet` found at the front of the buffer.
struct Framed {
    enum class Kind : std::uint8_t { Packet, NeedMore, TooLarge, Malformed };
    Kind kind = Kind::NeedMore;
    std::vector<std::uint8_t> packet;  // Packet: its bytes, removed from the buffer
    std::uint64_t size = 0;            // TooLarge: the packet's whole size
};

Framed take_packet(std::vector<std::uint8_t>& buffer, std::uint64_t read_limit);

// The framing rule applied in place: what the front of `bytes` holds, without copying or removing
// it (`size` is the packet's whole size for Packet and TooLarge).
struct FrameView {
    Framed::Kind kind = Framed::Kind::NeedMore;
    std::uint64_t size = 0;
};
FrameView frame_at(std::span<const std::uint8_t> bytes, std::uint64_t read_limit);

// The broker closed the stream: a plain end of stream, or a TLS stream cut without close_notify.
bool is_end_of_stream(const std::error_code& error);

// The read limit of a session: its own Maximum Packet Size, else the protocol's largest packet.
std::uint64_t read_limit_of(const SessionSettings& settings);

// Opens the attempt's stream within `connect_timeout_ms` and records its TLS details in the
// connection's shared entry.
asio::awaitable<std::expected<Connection, Failure>> connect_transport(session::Session& session);

// The user name and password of a connection belong to its identity settings, never to its address:
// an address written as "user:pass@host" is refused so that the password cannot end up in the saved
// address, the status line or a recording's manifest.
std::optional<Failure> check_broker_host(std::string_view host);

// A will whose topic is no valid topic name makes a broker close the connection at CONNECT, on every
// attempt: it is refused before connecting, with the rule it breaks.
std::optional<Failure> check_will_topic(const SessionSettings& settings);

}  // namespace mqtt_engine
