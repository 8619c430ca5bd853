// The simulator's Modbus TCP side: the listening socket, the accept loop and one task per client.
#include <mb_engine/sim/sides.hpp>

#include <hvx_core/async_wait.hpp>

#include <mb_core/frame.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/host_port.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <tuple>

namespace mb_engine::sim::tcp {
namespace {

using asio::ip::tcp;

constexpr const char* log_target = "mb_engine::sim";

std::string endpoint_text(const tcp::endpoint& e) {
    return hvx_core::host_port(e.address().to_string(), e.port());
}

std::string os_error(int code) { return std::error_code(code, std::system_category()).message(); }

// A listening socket of the endpoint's family, or the errno of the step that failed.
std::expected<int, int> listen_on(const tcp::endpoint& e) {
    const int fd = ::socket(e.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(errno);
    const int one = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, e.data(), static_cast<socklen_t>(e.size())) != 0 || ::listen(fd, 128) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(error);
    }
    return fd;
}

// A reply usually fits the socket's send buffer: it is tried at once on the non-blocking socket,
// and only what is left waits for the runtime.
asio::awaitable<std::error_code> write_all(tcp::socket& socket, asio::const_buffer buffer) {
    std::error_code ec;
    const std::size_t put = asio::write(socket, buffer, ec);
    if (ec != asio::error::would_block && ec != asio::error::try_again) co_return ec;
    auto [error, rest] = co_await asio::async_write(socket, buffer + put, hvx_core::async::nothrow);
    co_return error;
}

}  // namespace

hvx_core::Result<Listener> open(asio::any_io_executor executor, const std::string& bind, bool allow_remote) {
    const std::size_t colon = bind.rfind(':');
    if (colon == std::string::npos) return hvx_core::fail(fmt::format("\"{}\" is not a host and port", bind));
    std::string host = bind.substr(0, colon);
    const std::string port = bind.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    std::error_code ec;
    tcp::resolver resolver(executor);
    const auto results = resolver.resolve(host, port, tcp::resolver::numeric_service, ec);
    if (ec) return hvx_core::fail(fmt::format("{}: {}", bind, ec.message()));
    std::optional<int> last_error;
    bool refused_remote = false;
    for (const auto& entry : results) {
        const tcp::endpoint e = entry.endpoint();
        if (!allow_remote && !e.address().is_loopback()) {
            refused_remote = true;
            continue;
        }
        auto fd = listen_on(e);
        if (!fd) {
            last_error = fd.error();
            continue;
        }
        tcp::acceptor acceptor(executor);
        acceptor.assign(e.protocol(), *fd, ec);
        if (!ec) acceptor.non_blocking(true, ec);
        if (ec) {
            if (!acceptor.is_open()) ::close(*fd);
            return hvx_core::fail(ec.message());
        }
        const tcp::endpoint local = acceptor.local_endpoint(ec);
        if (ec) return hvx_core::fail(ec.message());
        return Listener{std::move(acceptor), endpoint_text(local)};
    }
    if (last_error) return hvx_core::fail(os_error(*last_error));
    if (refused_remote)
        return hvx_core::fail(
            fmt::format("{} is not a loopback address; listening there needs a confirmation", bind));
    return hvx_core::fail(fmt::format("{}: {}", bind, os_error(EINVAL)));
}

void Client::close() {
    std::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

asio::awaitable<void> accept_loop(tcp::acceptor acceptor, std::shared_ptr<SimShared> shared, std::size_t max_clients) {
    co_await asio::this_coro::throw_if_cancelled(false);
    auto ex = co_await asio::this_coro::executor;
    // The client connections, closed when the loop ends: that ends their tasks.
    struct Clients {
        std::vector<std::weak_ptr<Client>> list;
        ~Clients() {
            for (auto& weak : list)
                if (auto c = weak.lock()) c->close();
        }
    } clients;
    for (;;) {
        // Also seen when the stop came before the task first ran.
        const bool stopped = co_await hvx_core::async::cancelled();
        if (stopped) co_return;
        auto [ec, socket] = co_await acceptor.async_accept(hvx_core::async::nothrow);
        const bool stop = co_await hvx_core::async::cancelled();
        if (stop) co_return;
        if (ec) {
            // Out of descriptors, for example: do not spin on a lasting error.
            const bool slept = co_await hvx_core::async::sleep_for(std::chrono::milliseconds(100));
            if (!slept) co_return;
            continue;
        }
        std::erase_if(clients.list, [](const auto& weak) {
            auto c = weak.lock();
            return !c || !c->socket.is_open();
        });
        std::error_code ignored;
        if (max_clients == 0) {
            socket.close(ignored);
            continue;
        }
        if (clients.list.size() >= max_clients) {
            // Silent connections must not lock out a client that has work to do: one that never
            // asked anything goes first (the oldest of them), then the one idle longest.
            auto idlest = std::min_element(clients.list.begin(), clients.list.end(), [](const auto& a, const auto& b) {
                const auto x = a.lock();
                const auto y = b.lock();
                return std::tuple(x->asked, x->last_active) < std::tuple(y->asked, y->last_active);
            });
            HVX_WARN(log_target, "too many simulator clients; closing the longest-idle connection",
                     {"connection", shared->connection_id}, {"limit", std::to_string(max_clients)});
            idlest->lock()->close();
            clients.list.erase(idlest);
        }
        socket.set_option(tcp::no_delay(true), ignored);
        auto client = std::make_shared<Client>(std::move(socket));
        clients.list.push_back(client);
        asio::co_spawn(ex, serve_client(std::move(client), shared), hvx_core::logged(log_target, "serve client"));
    }
}

asio::awaitable<void> serve_client(std::shared_ptr<Client> client, std::shared_ptr<SimShared> shared) {
    // Counted while served, so that the page can say how many of the 16 places are taken.
    struct CloseAtEnd {
        Client& client;
        SimShared& shared;
        ~CloseAtEnd() {
            client.close();
            {
                std::lock_guard lock(shared.mutex);
                --shared.tcp_clients;
            }
            shared.raise_change();
        }
    } close_at_end{*client, *shared};
    {
        std::lock_guard lock(shared->mutex);
        ++shared->tcp_clients;
    }
    shared->raise_change();
    tcp::socket* const socket = &client->socket;
    constexpr std::size_t header = mb_core::frame::mbap_header_size;
    // What the client sent, read in as large pieces as are there: a request's header and body
    // usually come in one read, and requests sent back to back in one read too.
    std::array<std::uint8_t, 4 * mb_core::frame::mbap_max_frame> input{};
    std::size_t have = 0;
    // Reads more into `input`; false when the connection ended.
    auto read_more = [&]() -> asio::awaitable<bool> {
        auto [error, n] = co_await socket->async_read_some(asio::buffer(input.data() + have, input.size() - have),
                                                           hvx_core::async::nothrow);
        have += n;
        co_return !error && n > 0;
    };
    // Drops the request just served; whatever came after it moves to the front.
    auto drop = [&](std::size_t size) {
        std::memmove(input.data(), input.data() + size, have - size);
        have -= size;
    };
    std::vector<std::uint8_t> pdu_out;
    std::vector<std::uint8_t> frame_out;
    pdu_out.reserve(256);
    frame_out.reserve(263);
    std::error_code blocking_error;
    socket->non_blocking(true, blocking_error);
    if (blocking_error) co_return;
    for (std::size_t size = 0;; drop(size)) {
        while (have < header) {
            const bool more = co_await read_more();
            if (!more) co_return;
        }
        const std::span<const std::uint8_t> request(input.data(), have);
        const auto transaction = hvx_core::be16(request, 0);
        const auto protocol = hvx_core::be16(request, 2);
        size = mb_core::frame::mbap_announced_size(request);
        // Modbus Messaging on TCP/IP V1.0b §3.1.3: protocol 0, and unit id plus a PDU of at most
        // 253 bytes. A header out of step cannot be resynchronised; the connection is closed.
        if (protocol != 0 || !mb_core::frame::mbap_size_possible(size)) co_return;
        while (have < size) {
            const bool more = co_await read_more();
            if (!more) co_return;
        }
        client->last_active = Clock::now();
        client->asked = true;
        const std::span<const std::uint8_t> frame(input.data(), size);
        ServeOutcome out = shared->serve(Side::Tcp, transaction, frame[6], frame, frame.subspan(header), pdu_out, frame_out);
        if (!out.reply) {
            shared->log_record(std::move(out.record));
            continue;
        }
        // The delay is slept in slices, so that a stopped simulator does not keep a client task
        // (and the engine's exit) waiting for a long delay setting.
        const auto reply_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(out.delay);
        for (auto now = Clock::now(); now < reply_at; now = Clock::now()) {
            if (!shared->running || !socket->is_open()) co_return;
            co_await hvx_core::async::sleep_for(std::min<Clock::duration>(reply_at - now, std::chrono::milliseconds(100)));
        }
        if (!shared->running) co_return;
        const std::error_code write_error = co_await write_all(*socket, asio::buffer(frame_out));
        shared->log_record(std::move(out.record));
        if (write_error) co_return;
        client->last_active = Clock::now();
    }
}

}  // namespace mb_engine::sim::tcp
