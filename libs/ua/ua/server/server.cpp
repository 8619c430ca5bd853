#include <ua/server/server.hpp>

#include <ua/server/connection.hpp>
#include <ua/server/exposure.hpp>
#include <ua/server/service_set.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/connection_cap.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace ua::server {

using hvx_core::async::nothrow;

namespace {
constexpr std::chrono::milliseconds accept_retry_pause{100};

std::chrono::steady_clock::time_point steady_at(std::optional<std::int64_t> ms) {
    return ms ? std::chrono::steady_clock::time_point(std::chrono::milliseconds(*ms))
              : std::chrono::steady_clock::time_point::max();
}

wire::Bytes joined(const std::vector<wire::Bytes>& messages) {
    wire::Bytes all;
    for (const auto& message : messages) all.insert(all.end(), message.begin(), message.end());
    return all;
}
}  // namespace

// The handler's next deadline is watched beside the reads rather than raced against each one (a
// race starts two tasks and cancels the loser on every read). When the deadline passes, or the
// subscriptions have answers for the connection, the read in progress gives way and the handler's
// timed work runs; outside a read the loop finds the work waiting before it reads again.
struct Server::Wake {
    explicit Wake(const asio::any_io_executor& executor) : deadline(executor) {}

    asio::steady_timer deadline;
    std::optional<std::int64_t> armed;  // the handler's deadline, on the steady clock in ms
    bool rearmed = false;               // the watcher's wait was cut short to take a new time
    bool due = false;                   // the handler has work on time
    bool reading = false;
    bool ended = false;
    asio::cancellation_signal cancel_read;

    void raise() {
        due = true;
        if (reading) cancel_read.emit(asio::cancellation_type::terminal);
    }
    void arm(std::optional<std::int64_t> at) {
        if (at == armed) return;
        armed = at;
        if (deadline.expires_at(steady_at(at)) > 0) rearmed = true;
    }
};

asio::awaitable<void> Server::run(asio::ip::tcp::acceptor& acceptor) {
    acceptor_ = &acceptor;
    stopped_ = false;
    std::error_code ec;
    refusal_ = check_exposure(config_, acceptor.local_endpoint(ec).address());
    if (!refusal_) co_return;
    port_.store(acceptor.local_endpoint(ec).port());
    connection_cap_ = hvx_core::process_connection_cap(config_.max_connections);
    const std::uint64_t run = ++runs_;
    if (config_.services)
        start_task(acceptor.get_executor(), tick_subscriptions(run), "tick subscriptions");
    asio::steady_timer pause(acceptor.get_executor());
    while (!stopped_) {
        auto [accept_error, socket] = co_await acceptor.async_accept(nothrow);
        if (stopped_ || !acceptor.is_open()) break;
        if (accept_error) {
            // Out of descriptors, for example: wait a little for some to come free and go on,
            // without spinning on a lasting error.
            pause.expires_after(accept_retry_pause);
            co_await pause.async_wait(nothrow);
            continue;
        }
        auto link = admit(std::move(socket));
        if (!link) continue;
        start_task(acceptor.get_executor(), serve(link, next_channel_id_++, {}), "serve channel");
    }
    // The run's ticker and connections use the server: they end now, and the run returns once
    // they have, so that its owner may let the server go then.
    if (run == runs_) ++runs_;
    if (ticker_) ticker_->cancel();
    close_links();
    if (tasks_ > 0) {
        asio::steady_timer ended(acceptor.get_executor(), std::chrono::steady_clock::time_point::max());
        tasks_ended_ = &ended;
        while (tasks_ > 0) co_await ended.async_wait(nothrow);
        tasks_ended_ = nullptr;
    }
    acceptor_ = nullptr;
}

void Server::start_task(const asio::any_io_executor& executor, asio::awaitable<void> task, const char* what) {
    ++tasks_;
    asio::co_spawn(executor, counted(std::move(task)), hvx_core::logged("ua::server", what));
}

asio::awaitable<void> Server::counted(asio::awaitable<void> task) {
    // Counted down only when the task finishes: a frame destroyed with its runtime, the server
    // perhaps already gone, must not touch it.
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (--tasks_ == 0 && tasks_ended_) tasks_ended_->cancel();
    if (failure) std::rethrow_exception(failure);
}

std::shared_ptr<Server::Link> Server::admit(asio::ip::tcp::socket socket) {
    std::erase_if(links_, [](const auto& weak) { return weak.expired(); });
    if (links_.size() >= connection_cap_ && !evict_unopened()) {
        refuse_busy(socket);
        return nullptr;
    }
    std::error_code ec;
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    auto link = std::make_shared<Link>(std::move(socket));
    links_.push_back(link);
    return link;
}

asio::awaitable<void> Server::adopt(asio::ip::tcp::socket socket, OutputFilter filter) {
    if (!running()) {
        std::error_code ec;
        socket.close(ec);
        co_return;
    }
    auto link = admit(std::move(socket));
    if (link) co_await serve(std::move(link), next_channel_id_++, std::move(filter));
}

bool Server::evict_unopened() {
    // Connections that sit silent, or stop after their Hello, would otherwise keep every client
    // out until their deadlines pass. A client that opened its channel keeps its place.
    const auto oldest = std::find_if(links_.begin(), links_.end(), [](const std::weak_ptr<Link>& weak) {
        const auto link = weak.lock();
        return link && !link->channel_open;
    });
    if (oldest == links_.end()) return false;
    std::error_code ec;
    const auto link = oldest->lock();
    link->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    link->socket.close(ec);
    links_.erase(oldest);
    return true;
}

void Server::refuse_busy(asio::ip::tcp::socket& socket) {
    // A fresh connection's send buffer is empty: the ERR goes out at once or not at all, and a
    // client that does not read it cannot hold the accept loop.
    std::error_code ec;
    socket.non_blocking(true, ec);
    const wire::Bytes err = wire::encode_error({status::Bad_TcpServerTooBusy, "the server serves its maximum of connections"});
    socket.write_some(asio::buffer(err), ec);
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket.close(ec);
}

void Server::stop() {
    stopped_ = true;
    std::error_code ec;
    if (acceptor_) acceptor_->close(ec);
    close_links();
}

void Server::close_links() {
    std::error_code ec;
    for (auto& weak : links_)
        if (auto link = weak.lock()) link->socket.close(ec);
    links_.clear();
}

asio::awaitable<void> Server::tick_subscriptions(std::uint64_t run) {
    const std::shared_ptr<ServiceSet> services = config_.services;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    ticker_ = &timer;
    const auto tick = std::chrono::milliseconds(services->config().subscriptions.tick_ms);
    auto next = std::chrono::steady_clock::now();
    // A later `run` has its own ticker: this one ends with the run that started it.
    auto current = [&] { return !stopped_ && run == runs_; };
    while (current()) {
        // On a fixed grid, so that a slow tick does not stretch every interval after it.
        next += tick;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        timer.expires_at(next);
        co_await timer.async_wait(nothrow);
        if (!current()) break;
        services->tick();
        for (const auto& [channel, wake] : wakers_)
            if (services->has_outgoing(channel)) wake->raise();
    }
    if (ticker_ == &timer) ticker_ = nullptr;
}

asio::awaitable<void> Server::watch_deadline(std::shared_ptr<Wake> wake) {
    while (!wake->ended) {
        auto [error] = co_await wake->deadline.async_wait(nothrow);
        if (wake->ended) break;
        if (error == asio::error::operation_aborted && wake->rearmed) {
            wake->rearmed = false;
            continue;
        }
        wake->raise();
        // Past its time the timer would fire again at once: it waits for the loop's next arm.
        if (!error) {
            wake->armed.reset();
            wake->deadline.expires_at(std::chrono::steady_clock::time_point::max());
        }
    }
}

asio::awaitable<void> Server::serve(std::shared_ptr<Link> link, std::uint32_t channel_id, OutputFilter filter) {
    asio::ip::tcp::socket* const socket = &link->socket;
    ConnectionHandler handler(config_, [this] { return port_.load(); }, channel_id, {}, &unfinished_);
    auto wake = std::make_shared<Wake>(socket->get_executor());
    wake->deadline.expires_at(std::chrono::steady_clock::time_point::max());
    asio::co_spawn(socket->get_executor(), watch_deadline(wake), hvx_core::logged("ua::server", "watch deadline"));
    wakers_[channel_id] = wake.get();
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        ConnectionHandler::Output out;
        wake->arm(handler.next_deadline_ms());
        if (wake->due) {
            wake->due = false;
            out = handler.on_time();
        } else {
            wake->reading = true;
            auto read = co_await socket->async_read_some(
                asio::buffer(buffer), asio::bind_cancellation_slot(wake->cancel_read.slot(), nothrow));
            wake->reading = false;
            const auto [read_error, n] = read;
            // Cut short for the timed work, which runs next.
            if (read_error == asio::error::operation_aborted && wake->due) continue;
            if (read_error) break;
            out = handler.on_bytes(std::span(buffer.data(), n));
            link->channel_open = handler.channel_open();
        }
        // Every answer to these bytes in one gathered write; through the filter as one block.
        std::vector<asio::const_buffer> buffers;
        if (filter && !out.send.empty()) {
            if (out.send.size() > 1) out.send.front() = joined(out.send);
            const auto passed = filter(out.send.front());
            if (!passed.empty()) buffers.push_back(asio::buffer(passed.data(), passed.size()));
        } else {
            buffers.reserve(out.send.size());
            for (const auto& message : out.send) buffers.push_back(asio::buffer(message));
        }
        bool write_failed = false;
        if (!buffers.empty()) {
            auto [write_error, written] = co_await asio::async_write(*socket, buffers, nothrow);
            (void)written;
            write_failed = static_cast<bool>(write_error);
        }
        if (out.close || write_failed) break;
    }
    wakers_.erase(channel_id);
    wake->ended = true;
    wake->deadline.cancel();
    std::error_code ec;
    socket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket->close(ec);
}

}  // namespace ua::server
