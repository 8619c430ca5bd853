// Opening links: TCP (Modbus TCP and RTU over TCP) and the choice by transport kind.
#include <mb_engine/transport.hpp>

#include <mb_engine/ssh/secret_read.hpp>
#include <mb_engine/ssh/tunnel.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/connect_in_turn.hpp>
#include <hvx_core/host_port.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>

#include <fmt/format.h>

#include <unistd.h>

namespace mb_engine::transport {

std::unique_ptr<Stream> tcp_stream(asio::ip::tcp::socket socket);  // stream.cpp

namespace {

using Unexpected = std::unexpected<OpenError>;

// Asio watches a socket for write readiness from its connection on and never stops, so every
// acknowledgement that frees send space is one more event for the reactor to take and look at. A
// request fits the send buffer and is written at once (a full buffer arms the watch for that
// write alone), so the connected socket goes to a fresh object that watches for reads only.
std::error_code watch_reads_only(asio::ip::tcp::socket& socket) {
    std::error_code error;
    const asio::ip::tcp protocol = socket.local_endpoint(error).protocol();
    if (error) return error;
    const asio::ip::tcp::socket::native_handle_type fd = socket.release(error);
    if (error) return error;
    asio::ip::tcp::socket fresh(socket.get_executor());
    fresh.assign(protocol, fd, error);
    if (error) {
        ::close(fd);
        return error;
    }
    socket = std::move(fresh);
    return {};
}

// Resolution, then one connection attempt per resolved address in order; the error of the last
// address is the attempt's error.
asio::awaitable<OpenResult> resolve_and_connect(std::string host, std::uint16_t port, std::string address,
                                                std::chrono::steady_clock::time_point deadline) {
    auto socket = co_await dial_socket(std::move(host), port, deadline);
    if (!socket) co_return Unexpected(OpenError{fmt::format("{}: {}", address, socket.error()), {}});
    // Modbus is request and reply: a small frame must leave at once. No keep-alive is set.
    std::error_code option_error;
    socket->set_option(asio::ip::tcp::no_delay(true), option_error);
    if (option_error) co_return Unexpected(OpenError{fmt::format("{}: {}", address, option_error.message()), {}});
    if (const std::error_code error = watch_reads_only(*socket))
        co_return Unexpected(OpenError{fmt::format("{}: {}", address, error.message()), {}});
    co_return tcp_stream(std::move(*socket));
}

asio::awaitable<OpenResult> open_tcp_route(const std::string& id, const std::string& host, std::uint16_t port,
                                           const std::optional<SshProfile>& ssh, const Env& env,
                                           std::chrono::milliseconds limit) {
    if (!ssh) co_return co_await open_tcp(host, port, limit);
    if (!env.known_hosts)
        co_return Unexpected(OpenError{"SSH tunnels are not set up in this engine (no known-hosts file)", {}});
    std::optional<hvx_core::Secret> secret;
    if (env.secret_lookup) {
        const bool key = std::holds_alternative<SshAuth::Key>(ssh->auth.value);
        auto read = co_await ssh::read_secret(env.secret_lookup, id, key, env.secret_limit);
        if (!read) co_return Unexpected(OpenError{std::move(read.error().message), std::move(read.error().hint)});
        secret = std::move(*read);
    }
    ssh::Target target{*ssh, host, port, *env.known_hosts, std::nullopt, env.ssh_limit};
    auto tunnel = co_await ssh::connect(std::move(secret), std::move(target));
    if (!tunnel) co_return Unexpected(OpenError{std::move(tunnel.error().message), std::move(tunnel.error().hint)});
    co_return std::move(*tunnel);
}

}  // namespace

std::string limit_text(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return fmt::format("{} s", limit.count() / 1000);
    return fmt::format("{} ms", limit.count());
}

asio::awaitable<std::expected<asio::ip::tcp::socket, std::string>> dial_socket(std::string host, std::uint16_t port,
                                                                               std::chrono::steady_clock::time_point deadline) {
    asio::ip::tcp::resolver resolver(co_await asio::this_coro::executor);
    auto [resolve_error, results] = co_await resolver.async_resolve(host, std::to_string(port), hvx_core::async::nothrow);
    if (resolve_error) co_return std::unexpected(resolve_error.message());
    if (results.empty()) co_return std::unexpected(std::string("could not resolve to any address"));
    asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
    if (const std::error_code error = co_await hvx_core::async::connect_in_turn(socket, results, deadline))
        co_return std::unexpected(error.message());
    co_return std::move(socket);
}

asio::awaitable<OpenResult> open_tcp(std::string host, std::uint16_t port, std::chrono::milliseconds limit) {
    using namespace asio::experimental::awaitable_operators;
    const std::string address = hvx_core::host_port(host, port);
    asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
    auto first = co_await (resolve_and_connect(std::move(host), port, address, deadline.expiry()) ||
                           deadline.async_wait(hvx_core::async::nothrow));
    // The last address's try ends with the limit too, so an attempt that fails once the limit has
    // passed got no answer in it, whichever of the two ended first.
    const bool unanswered = first.index() == 1 || (!std::get<0>(first) && std::chrono::steady_clock::now() >= deadline.expiry());
    if (unanswered) co_return Unexpected(OpenError{fmt::format("{}: no answer in {}", address, limit_text(limit)), {}});
    co_return std::move(std::get<0>(first));
}

asio::awaitable<OpenResult> open_transport(std::string connection_id, TransportProfile transport, Env env,
                                           std::chrono::milliseconds connect_limit) {
    if (const auto* rtu = std::get_if<TransportProfile::Rtu>(&transport.value))
        co_return open_serial(co_await asio::this_coro::executor, rtu->path, rtu->line);
    if (const auto* tcp = std::get_if<TransportProfile::Tcp>(&transport.value))
        co_return co_await open_tcp_route(connection_id, tcp->host, tcp->port, tcp->ssh, env, connect_limit);
    if (const auto* gateway = std::get_if<TransportProfile::RtuOverTcp>(&transport.value))
        co_return co_await open_tcp_route(connection_id, gateway->host, gateway->port, gateway->ssh, env, connect_limit);
    // A simulator connection has no task; this guards the case anyway, touching no port or socket.
    co_return Unexpected(OpenError{"a simulator connection serves, it does not dial", {}});
}

}  // namespace mb_engine::transport
