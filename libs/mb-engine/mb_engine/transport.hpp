// The byte streams a connection talks over and how they are opened: a serial port, a TCP socket,
// or whatever a replacement dialer hands out. Every transport keeps one contract, in this order:
// read (into the caller's buffer; zero bytes means the other side closed), write, flush, shutdown.
#pragma once

#include <mb_engine/environment.hpp>
#include <mb_engine/profile.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace mb_engine::transport {

struct ReadResult {
    std::size_t bytes = 0;  // 0 without an error: the other side closed the stream
    std::error_code error;
};

class Stream {
public:
    virtual ~Stream() = default;

    // Waits until at least one byte is there and reads what fits. Cancelled with the coroutine.
    virtual asio::awaitable<ReadResult> read_some(std::span<std::uint8_t> into) = 0;
    // Reads what is there without waiting; `error` is would_block when nothing is.
    virtual std::size_t read_ready(std::span<std::uint8_t> into, std::error_code& error) = 0;
    // Writes every byte (a write that takes none is an error).
    virtual asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t> bytes) = 0;
    // The bytes are with the operating system once write_all returns; the time they take on a
    // serial line is estimated by the caller from the line settings.
    virtual asio::awaitable<std::error_code> flush() = 0;
    // Ends the sending direction where the transport has one.
    virtual void shutdown() = 0;
    // Releases the port or socket now; waits under way end with operation_aborted.
    virtual void close() = 0;
    // Ends the read under way with operation_aborted and keeps the stream open (a reply deadline).
    virtual void cancel() = 0;
};

// A connection attempt's error: the message and an optional hint, which the views show apart.
struct OpenError {
    std::string message;
    std::optional<std::string> hint;
    friend bool operator==(const OpenError&, const OpenError&) = default;
};

using OpenResult = std::expected<std::unique_ptr<Stream>, OpenError>;

// A replacement for all built-in opening, called once per connection attempt.
class Dialer {
public:
    virtual ~Dialer() = default;
    virtual asio::awaitable<OpenResult> dial(std::string_view connection_id, const TransportProfile& transport) = 0;
};

enum class Framing : std::uint8_t { Mbap, Rtu };

// Fixed per connection and copied into every link.
struct LinkParams {
    Framing framing = Framing::Mbap;
    bool echo = false;
    std::uint32_t inter_frame_us = 0;
    std::optional<LineSettings> line;  // none: no serial line (Modbus TCP)
    friend bool operator==(const LinkParams&, const LinkParams&) = default;
};

// Stream over a descriptor the runtime can wait on (a serial port, a pseudo-terminal, one end of
// a socket pair). Takes ownership of `fd`, which must already be non-blocking.
std::unique_ptr<Stream> descriptor_stream(const asio::any_io_executor& ex, int fd);

// The hint for an error opening a serial port, by kind: permission denied, or the port held by
// another program.
std::optional<std::string> serial_hint(std::error_code error);

// The frame-format bits of a termios `c_cflag` for the line (CSIZE, PARENB, PARODD, CSTOPB): data
// bits 5-7 as saved and any other value as 8, parity, two stop bits when 2 is saved, else one.
unsigned serial_frame_flags(const LineSettings& line);

// Opens a serial port for Modbus RTU: exclusive, raw, the saved line settings (any baud rate, data
// bits 5-7 as saved and anything else as 8, stop bits 2 or 1, no flow control), non-blocking. The
// path must name a terminal; nothing is written to anything else.
std::expected<std::unique_ptr<Stream>, OpenError> open_serial(const asio::any_io_executor& ex, const std::string& path,
                                                              const LineSettings& line);

// "3 s"; a limit shortened below a whole second (tests) reads in milliseconds.
std::string limit_text(std::chrono::milliseconds limit);

// Resolves the name and connects to its addresses in turn, each within its share of the time left
// before `deadline` (hvx_core::async::connect_in_turn); the system's text of the last address's
// error, or "could not resolve to any address".
asio::awaitable<std::expected<asio::ip::tcp::socket, std::string>> dial_socket(std::string host, std::uint16_t port,
                                                                               std::chrono::steady_clock::time_point deadline);

// Resolves "host:port" and tries the addresses in order, all within `limit`; sets TCP_NODELAY.
asio::awaitable<OpenResult> open_tcp(std::string host, std::uint16_t port, std::chrono::milliseconds limit);

// One connection attempt of the built-in kind.
asio::awaitable<OpenResult> open_transport(std::string connection_id, TransportProfile transport, Env env,
                                           std::chrono::milliseconds connect_limit);

}  // namespace mb_engine::transport
