// The open tunnel as a transport stream: the channel's bytes, read and written without blocking,
// waiting on the bastion socket when libssh has nothing to give or cannot send yet.
#include <mb_engine/ssh/tunnel_stream.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/experimental/awaitable_operators.hpp>

namespace mb_engine::ssh::detail {

asio::awaitable<bool> wait_session(asio::ip::tcp::socket& socket) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer again(socket.get_executor(), std::chrono::milliseconds(20));
    co_await (socket.async_wait(asio::socket_base::wait_read, hvx_core::async::nothrow) ||
              again.async_wait(hvx_core::async::nothrow));
    const bool stopped = co_await hvx_core::async::cancelled();
    co_return !stopped;
}

namespace {

class TunnelStream final : public transport::Stream {
public:
    TunnelStream(asio::ip::tcp::socket socket, Session session, Channel channel)
        : socket_(std::move(socket)), session_(std::move(session)), channel_(std::move(channel)) {}
    ~TunnelStream() override { close(); }

    asio::awaitable<transport::ReadResult> read_some(std::span<std::uint8_t> into) override {
        for (;;) {
            std::error_code error;
            const std::size_t n = read_ready(into, error);
            if (n > 0 || error != std::errc::operation_would_block) co_return transport::ReadResult{n, error};
            auto [ec] = co_await socket_.async_wait(asio::socket_base::wait_read, hvx_core::async::nothrow);
            if (ec) co_return transport::ReadResult{0, ec};
        }
    }

    std::size_t read_ready(std::span<std::uint8_t> into, std::error_code& error) override {
        error = {};
        if (!channel_) {
            error = asio::error::bad_descriptor;
            return 0;
        }
        const int n = libssh().channel_read_nonblocking(channel_.get(), into.data(), static_cast<std::uint32_t>(into.size()), 0);
        if (n > 0) return std::size_t(n);
        if (n == SSH_ERROR) {
            error = std::make_error_code(std::errc::connection_reset);
            return 0;
        }
        if (libssh().channel_is_eof(channel_.get()) || libssh().channel_is_closed(channel_.get())) return 0;  // closed
        error = std::make_error_code(std::errc::operation_would_block);
        return 0;
    }

    // Modbus frames are far below the channel's window: a write normally goes in one call.
    asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t> bytes) override {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (!channel_) co_return asio::error::bad_descriptor;
            const int n = libssh().channel_write(channel_.get(), bytes.data() + sent, static_cast<std::uint32_t>(bytes.size() - sent));
            if (n == SSH_ERROR) co_return std::make_error_code(std::errc::connection_reset);
            sent += std::size_t(n);
            if (n == 0) {
                const bool waited = co_await wait_session(socket_);
                if (!waited) co_return asio::error::operation_aborted;
            }
        }
        co_return co_await flush();
    }

    // libssh sends what it can at once and keeps the rest, which goes out with its next round of
    // packet handling (every read does one); this round happens now, without waiting.
    asio::awaitable<std::error_code> flush() override {
        if (!session_) co_return asio::error::bad_descriptor;
        if (libssh().blocking_flush(session_.get(), 0) == SSH_ERROR) co_return std::make_error_code(std::errc::connection_reset);
        co_return std::error_code{};
    }

    void shutdown() override {
        if (channel_) libssh().channel_send_eof(channel_.get());
    }

    void close() override {
        channel_.reset();
        session_.reset();
        std::error_code ignored;
        if (socket_.is_open()) socket_.close(ignored);
    }

    void cancel() override {
        std::error_code ignored;
        socket_.cancel(ignored);
    }

private:
    asio::ip::tcp::socket socket_;
    Session session_;
    Channel channel_;
};

}  // namespace

std::unique_ptr<transport::Stream> tunnel_stream(asio::ip::tcp::socket socket, Session session, Channel channel) {
    return std::make_unique<TunnelStream>(std::move(socket), std::move(session), std::move(channel));
}

}  // namespace mb_engine::ssh::detail
