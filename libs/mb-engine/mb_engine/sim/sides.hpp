// The two sides a simulator serves its device on: Modbus TCP on a listening socket and Modbus RTU
// on the master side of a pseudo-terminal pair whose slave path any RTU master can open.
#pragma once

#include <mb_engine/sim/sim.hpp>

#include <asio/ip/tcp.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace mb_engine::sim::tcp {

struct Listener {
    asio::ip::tcp::acceptor acceptor;
    std::string address;  // the local address as text, e.g. "127.0.0.1:5020"
};

// Resolves `bind` (host or address, a colon, the port), then binds and listens on the first
// address that works: close-on-exec, SO_REUSEADDR, backlog 128. Addresses other than loopback
// are refused unless `allow_remote`.
hvx_core::Result<Listener> open(asio::any_io_executor executor, const std::string& bind, bool allow_remote);

// One client connection; `last_active` is when it was accepted, completed a request or took a reply.
struct Client {
    explicit Client(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    // Ends the client's task.
    void close();

    asio::ip::tcp::socket socket;
    Clock::time_point last_active = Clock::now();  // accepted, or last asked or answered
    bool asked = false;                            // a whole request came
};

// Accepts clients until cancelled; at most `max_clients` are served at once: a new connection
// past the cap closes the oldest of those that never sent a whole request, else the longest-idle
// one, so that silent connections cannot push out a client that polls. Silence alone closes no
// client. Ending closes every client connection.
asio::awaitable<void> accept_loop(asio::ip::tcp::acceptor acceptor, std::shared_ptr<SimShared> shared,
                                  std::size_t max_clients);

// Serves one client: reads MBAP frames with two exact reads each, answers, logs. Closes the client
// when it ends.
asio::awaitable<void> serve_client(std::shared_ptr<Client> client, std::shared_ptr<SimShared> shared);

}  // namespace mb_engine::sim::tcp

namespace mb_engine::sim::rtu {

// The silence that ends a frame and comes before every reply: 1750 µs above 19,200 baud, else
// 3.5 characters of 11 bits (Modbus over Serial Line V1.02 §2.5.1.1); a baud rate of 0 counts as 1.
std::chrono::microseconds t35(std::uint32_t baud);

// The length of the frame at the start of `pending` when its function code tells it.
std::optional<std::size_t> frame_length(std::span<const std::uint8_t> pending);

// The bytes kept before a frame end is found; past this the pending bytes are dropped.
inline constexpr std::size_t max_pending = 512;

struct Line {
    int master = -1;  // non-blocking, close-on-exec
    int slave = -1;   // raw, close-on-exec; kept open so that clients may come and go
    std::string path;
};

// Opens the pair: raw slave, non-blocking master, both close-on-exec.
hvx_core::Result<Line> open();

// Serves the line until the master fails or the task is cancelled; closes both descriptors.
asio::awaitable<void> run_line(asio::posix::stream_descriptor master, std::uint32_t baud,
                               std::shared_ptr<SimShared> shared, int slave);

}  // namespace mb_engine::sim::rtu
