#include <mqtt_engine/sim/broker_stream.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/write.hpp>

namespace mqtt_engine::sim::broker {
namespace {

using hvx_core::async::nothrow;

class PlainStream final : public BrokerStream {
public:
    explicit PlainStream(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

    // Waits for readiness first and only then sizes the buffer to what arrived, so an idle client
    // costs no receive buffer at all.
    asio::awaitable<std::error_code> read_some(std::vector<std::uint8_t>& buffer) override {
        auto [wait_ec] = co_await socket_.async_wait(asio::ip::tcp::socket::wait_read, nothrow);
        if (wait_ec) co_return wait_ec;
        std::error_code ec;
        const std::size_t ready = std::max<std::size_t>(socket_.available(ec), 1);
        const std::size_t old = buffer.size();
        buffer.resize(old + std::min<std::size_t>(ready, 1 << 20));
        auto [read_ec, n] = co_await socket_.async_read_some(asio::buffer(buffer.data() + old, buffer.size() - old), nothrow);
        buffer.resize(old + n);
        co_return read_ec;
    }

    asio::awaitable<std::error_code> write(const std::vector<asio::const_buffer>& buffers) override {
        auto [ec, n] = co_await asio::async_write(socket_, buffers, nothrow);
        co_return ec;
    }

    asio::awaitable<void> shutdown_send() override {
        std::error_code ec;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        co_return;
    }

    void close() override {
        std::error_code ec;
        socket_.close(ec);
    }

private:
    asio::ip::tcp::socket socket_;
};

}  // namespace

std::shared_ptr<BrokerStream> plain_stream(asio::ip::tcp::socket socket) {
    return std::make_shared<PlainStream>(std::move(socket));
}

}  // namespace mqtt_engine::sim::broker

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ssl.hpp>
#include <asio/steady_timer.hpp>

namespace mqtt_engine::sim::broker {
namespace {

using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

class TlsStream final : public BrokerStream {
public:
    TlsStream(asio::ip::tcp::socket socket, std::shared_ptr<asio::ssl::context> context)
        : context_(std::move(context)), stream_(std::move(socket), *context_) {}

    asio::awaitable<bool> handshake() {
        asio::steady_timer timer(stream_.get_executor(), 10s);
        auto result = co_await (stream_.async_handshake(asio::ssl::stream_base::server, nothrow) ||
                                timer.async_wait(nothrow));
        co_return result.index() == 0 && !std::get<0>(std::get<0>(result));
    }

    asio::awaitable<std::error_code> read_some(std::vector<std::uint8_t>& buffer) override {
        const std::size_t old = buffer.size();
        buffer.resize(old + 4096);
        auto [ec, n] = co_await stream_.async_read_some(asio::buffer(buffer.data() + old, 4096), nothrow);
        buffer.resize(old + n);
        co_return ec;
    }

    asio::awaitable<std::error_code> write(const std::vector<asio::const_buffer>& buffers) override {
        auto [ec, n] = co_await asio::async_write(stream_, buffers, nothrow);
        co_return ec;
    }

    // Sends the closing alert, waiting a moment at most for the peer's answer.
    asio::awaitable<void> shutdown_send() override {
        asio::steady_timer timer(stream_.get_executor(), 500ms);
        co_await (stream_.async_shutdown(nothrow) || timer.async_wait(nothrow));
        std::error_code ec;
        stream_.lowest_layer().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    }

    void close() override {
        std::error_code ec;
        stream_.lowest_layer().close(ec);
    }

private:
    std::shared_ptr<asio::ssl::context> context_;
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
};

}  // namespace

asio::awaitable<std::shared_ptr<BrokerStream>> tls_stream(asio::ip::tcp::socket socket,
                                                          std::shared_ptr<asio::ssl::context> context) {
    auto stream = std::make_shared<TlsStream>(std::move(socket), std::move(context));
    const bool ok = co_await stream->handshake();
    if (!ok) co_return nullptr;
    co_return stream;
}

}  // namespace mqtt_engine::sim::broker
