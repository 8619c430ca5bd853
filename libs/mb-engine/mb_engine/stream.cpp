// The stream contract over Asio's socket and descriptor objects.
#include <mb_engine/transport.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/buffer.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/write.hpp>

#include <type_traits>

#include <unistd.h>

namespace mb_engine::transport {
namespace {

template <class Object>
class AsioStream final : public Stream {
public:
    explicit AsioStream(Object object) : object_(std::move(object)) {}
    ~AsioStream() override { close(); }

    asio::awaitable<ReadResult> read_some(std::span<std::uint8_t> into) override {
        auto [ec, n] = co_await object_.async_read_some(asio::buffer(into.data(), into.size()), hvx_core::async::nothrow);
        if (ec == asio::error::eof) co_return ReadResult{0, {}};
        co_return ReadResult{n, ec};
    }

    std::size_t read_ready(std::span<std::uint8_t> into, std::error_code& error) override {
        if (!make_non_blocking(error)) return 0;
        const std::size_t n = object_.read_some(asio::buffer(into.data(), into.size()), error);
        if (error == asio::error::eof) error = {};
        return n;
    }

    // A request fits the socket's or the line's buffer: it is written at once without a trip
    // through the event loop, which is only waited on when the buffer is full.
    asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t> bytes) override {
        std::error_code ec;
        make_non_blocking(ec);
        std::size_t sent = 0;
        while (!ec && sent < bytes.size()) {
            const std::size_t n = object_.write_some(asio::buffer(bytes.data() + sent, bytes.size() - sent), ec);
            if (!ec && n == 0) ec = std::make_error_code(std::errc::io_error);  // a write that takes nothing
            sent += n;
        }
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            const auto rest = bytes.subspan(sent);
            auto [error, n] = co_await asio::async_write(object_, asio::buffer(rest.data(), rest.size()), hvx_core::async::nothrow);
            if (!error && n != rest.size()) error = std::make_error_code(std::errc::io_error);
            co_return error;
        }
        co_return ec;
    }

    asio::awaitable<std::error_code> flush() override { co_return std::error_code{}; }

    void shutdown() override {
        if constexpr (std::is_same_v<Object, asio::ip::tcp::socket>) {
            std::error_code ignored;
            object_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        }
    }

    void cancel() override {
        std::error_code ignored;
        object_.cancel(ignored);
    }

    void close() override {
        std::error_code ignored;
        if (object_.is_open()) object_.close(ignored);
    }

private:
    // Asio asks the kernel every time it is told, so the switch is made once per stream: a
    // system call less per exchange.
    bool make_non_blocking(std::error_code& error) {
        if (non_blocking_) return true;
        object_.non_blocking(true, error);
        non_blocking_ = !error;
        return non_blocking_;
    }

    Object object_;
    bool non_blocking_ = false;
};

}  // namespace

std::unique_ptr<Stream> descriptor_stream(const asio::any_io_executor& ex, int fd) {
    asio::posix::stream_descriptor descriptor(ex);
    std::error_code error;
    descriptor.assign(fd, error);
    if (error) {
        ::close(fd);
        throw std::system_error(error);
    }
    return std::make_unique<AsioStream<asio::posix::stream_descriptor>>(std::move(descriptor));
}

std::unique_ptr<Stream> tcp_stream(asio::ip::tcp::socket socket) {
    return std::make_unique<AsioStream<asio::ip::tcp::socket>>(std::move(socket));
}

}  // namespace mb_engine::transport
