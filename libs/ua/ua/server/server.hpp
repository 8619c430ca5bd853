// The server's socket side: it accepts on a listener the caller hands in and runs one
// `ConnectionHandler` per connection on the listener's executor (one thread).
#pragma once

#include <ua/server/config.hpp>
#include <ua/server/connection.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <span>

namespace ua::server {

// What a connection sends, as it goes out: the bytes to send in place of `bytes` (a view that
// holds until the next call).
using OutputFilter = std::function<std::span<const std::uint8_t>(std::span<const std::uint8_t> bytes)>;

class Server {
public:
    explicit Server(ServerConfig config) : config_(std::move(config)) {}
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Accepts until `stop`; reads 0 until then. Endpoint URLs use the value at answer time, so
    // a front end in between may overwrite it with the port it exposes.
    std::atomic<std::uint16_t>& listening_port() { return port_; }
    const ServerConfig& config() const { return config_; }

    // Runs until `stop` is called or the acceptor is closed; the connections end with it. An
    // accept error (out of descriptors, say) pauses the loop briefly. At the cap of connections
    // (`max_connections`, fewer when the process's descriptor limit at the start leaves less room:
    // `hvx_core::process_connection_cap`) a new connection takes the place of the oldest one that
    // has not opened its secure channel yet; when every one has, the new one is answered
    // Bad_TcpServerTooBusy and closed.
    asio::awaitable<void> run(asio::ip::tcp::acceptor& acceptor);
    // Closes the acceptor and every connection.
    void stop();
    // True from the start of `run` until `stop` or the end of the run.
    bool running() const { return acceptor_ != nullptr && !stopped_; }
    // Serves a connection accepted elsewhere as one of its own (the same limit of connections,
    // ended by `stop` as well), every byte it sends passed through `filter` when one is given;
    // returns when the connection ends. A server that is not running closes the socket at once.
    // On the executor `run` runs on.
    asio::awaitable<void> adopt(asio::ip::tcp::socket socket, OutputFilter filter);
    // Why the last `run` refused to start; success while it runs or when it ran.
    const Outcome<void>& refusal() const { return refusal_; }
    // The bytes of unfinished messages its connections hold together, and the most they held.
    const UnfinishedBytes& unfinished() const { return unfinished_; }

private:
    // One accepted connection as the accept loop sees it.
    struct Link {
        explicit Link(asio::ip::tcp::socket s) : socket(std::move(s)) {}
        asio::ip::tcp::socket socket;
        bool channel_open = false;
    };

    // What a connection's read loop and its deadline watcher share.
    struct Wake;
    // The link of a new connection; none when it was refused for the limit of connections.
    std::shared_ptr<Link> admit(asio::ip::tcp::socket socket);
    asio::awaitable<void> serve(std::shared_ptr<Link> link, std::uint32_t channel_id, OutputFilter filter);
    static asio::awaitable<void> watch_deadline(std::shared_ptr<Wake> wake);
    // Closes the oldest connection without a secure channel; false when every one has one.
    bool evict_unopened();
    // Examines the subscriptions every tick and wakes the connections that have answers to send.
    asio::awaitable<void> tick_subscriptions(std::uint64_t run);
    static void refuse_busy(asio::ip::tcp::socket& socket);
    void close_links();
    // Starts `task` as one of the run's tasks, which the run waits for before it returns.
    void start_task(const asio::any_io_executor& executor, asio::awaitable<void> task, const char* what);
    asio::awaitable<void> counted(asio::awaitable<void> task);

    ServerConfig config_;
    std::atomic<std::uint16_t> port_{0};
    asio::ip::tcp::acceptor* acceptor_ = nullptr;
    std::list<std::weak_ptr<Link>> links_;  // oldest first
    std::size_t connection_cap_ = 0;        // of this run
    // Each connection's wake, by channel id: raised when it has answers to send.
    std::map<std::uint32_t, Wake*> wakers_;
    UnfinishedBytes unfinished_;
    std::uint32_t next_channel_id_ = 1;
    bool stopped_ = false;
    std::uint64_t runs_ = 0;
    std::size_t tasks_ = 0;                      // the run's tasks under way
    asio::steady_timer* tasks_ended_ = nullptr;  // cancelled when the last of them ends
    asio::steady_timer* ticker_ = nullptr;       // the ticker's wait, cut short when its run ends
    Outcome<void> refusal_;
};

}  // namespace ua::server
