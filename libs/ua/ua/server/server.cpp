#include <ua/server/server.hpp>

#include <ua/server/connection.hpp>
#include <ua/server/exposure.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>
#include <vector>

namespace ua::server {

namespace {
constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);
}

asio::awaitable<void> Server::run(asio::ip::tcp::acceptor& acceptor) {
    acceptor_ = &acceptor;
    stopped_ = false;
    std::error_code ec;
    refusal_ = check_exposure(config_, acceptor.local_endpoint(ec).address());
    if (!refusal_) co_return;
    port_.store(acceptor.local_endpoint(ec).port());
    while (!stopped_) {
        auto [accept_error, socket] = co_await acceptor.async_accept(use_tuple);
        if (accept_error) break;
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        auto shared = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
        std::erase_if(sockets_, [](const auto& weak) { return weak.expired(); });
        sockets_.push_back(shared);
        asio::co_spawn(acceptor.get_executor(), serve(shared, next_channel_id_++), asio::detached);
    }
    acceptor_ = nullptr;
}

void Server::stop() {
    stopped_ = true;
    std::error_code ec;
    if (acceptor_) acceptor_->close(ec);
    for (auto& weak : sockets_)
        if (auto socket = weak.lock()) socket->close(ec);
    sockets_.clear();
}

asio::awaitable<void> Server::serve(std::shared_ptr<asio::ip::tcp::socket> socket, std::uint32_t channel_id) {
    using namespace asio::experimental::awaitable_operators;
    ConnectionHandler handler(config_, [this] { return port_.load(); }, channel_id);
    asio::steady_timer hello_deadline(socket->get_executor());
    hello_deadline.expires_after(config_.hello_timeout);
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        std::error_code read_error;
        std::size_t n = 0;
        if (!handler.hello_received()) {
            // A client that does not say Hello in time is dropped without an answer.
            auto raced = co_await (socket->async_read_some(asio::buffer(buffer), use_tuple) ||
                                   hello_deadline.async_wait(use_tuple));
            if (raced.index() == 1) break;
            std::tie(read_error, n) = std::get<0>(raced);
        } else {
            std::tie(read_error, n) = co_await socket->async_read_some(asio::buffer(buffer), use_tuple);
        }
        if (read_error) break;
        auto out = handler.on_bytes(std::span(buffer.data(), n));
        // Every answer to these bytes in one gathered write.
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(out.send.size());
        for (const auto& message : out.send) buffers.push_back(asio::buffer(message));
        bool write_failed = false;
        if (!buffers.empty()) {
            auto [write_error, written] = co_await asio::async_write(*socket, buffers, use_tuple);
            (void)written;
            write_failed = static_cast<bool>(write_error);
        }
        if (out.close || write_failed) break;
    }
    std::error_code ec;
    socket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket->close(ec);
}

}  // namespace ua::server
