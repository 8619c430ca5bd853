/*
 * Accepts clients and gives each its own relay task, which hands the socket to the running server
 * or copies bytes both ways through a second socket. The accept loop reads the server address once
 * and passes it on; a relay that got none waits for it on the server state. On either path the
 * server's bytes go through a `ServerChunks` of that connection. The client count rises before a
 * relay is spawned and falls when the relay finishes, so the two steps must stay paired.
 */
#include <opc_engine/sim/front.hpp>

#include <opc_engine/sim/front_chunks.hpp>
#include <opc_engine/sim/front_io.hpp>
#include <opc_engine/sim/timing.hpp>

#include <ua/server/server.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/task_handle.hpp>

#include <asio/experimental/awaitable_operators.hpp>

#include <fmt/format.h>

#include <array>
#include <vector>

namespace opc_engine::sim {

namespace async = hvx_core::async;

namespace {

constexpr const char* front_log_target = "opc_engine::sim::front";
constexpr std::size_t read_block = 65'536;

struct Sockets {
    asio::ip::tcp::socket client;
    asio::ip::tcp::socket server;
};

asio::awaitable<void> copy_plain(asio::ip::tcp::socket& from, asio::ip::tcp::socket& to) {
    std::vector<std::uint8_t> buffer(read_block);
    for (;;) {
        auto [read_error, read] = co_await from.async_read_some(asio::buffer(buffer), async::nothrow);
        if (read_error || read == 0) break;
        if (co_await send_all(to, asio::buffer(buffer.data(), read))) break;
    }
    std::error_code ignored;
    to.shutdown(asio::socket_base::shutdown_send, ignored);
}

asio::awaitable<void> copy_chunks(asio::ip::tcp::socket& from, asio::ip::tcp::socket& to, std::shared_ptr<FaultState> faults) {
    std::vector<std::uint8_t> buffer(read_block);
    ServerChunks chunks(*faults);
    for (;;) {
        auto [read_error, read] = co_await from.async_read_some(asio::buffer(buffer), async::nothrow);
        if (read_error || read == 0) break;
        const auto ready = chunks.feed(std::span(buffer.data(), read));
        // Nothing is ready while a chunk is still incomplete; its bytes wait inside `chunks` for
        // the next read.
        if (ready.empty()) continue;
        // `ready` may point into `buffer`, so the send has to finish before the next read
        // overwrites it.
        if (co_await send_all(to, asio::buffer(ready.data(), ready.size()))) break;
    }
    std::error_code ignored;
    to.shutdown(asio::socket_base::shutdown_send, ignored);
}

// The address once the server state holds one; none when the watch closed or the waiter was cut.
asio::awaitable<std::optional<asio::ip::tcp::endpoint>> address_once_up(hvx_core::WatchReceiver<std::optional<asio::ip::tcp::endpoint>>& state) {
    for (;;) {
        // The value is looked at before the closed state, so an address published just before the
        // watch closed is still returned.
        auto address = state.borrow();
        if (address) co_return address;
        if (state.closed()) co_return std::nullopt;
        const auto wake = co_await async::wait_ready(state, std::nullopt);
        if (wake != async::Wake::Ready) co_return std::nullopt;
    }
}

// The server's side of the relay's fault, for a connection the server took over.
ua::server::OutputFilter chunk_filter(std::shared_ptr<FaultState> faults) {
    // Each connection needs its own chunk state, since framing and mode depend on the bytes seen
    // so far. The filter holds shares of it and of the fault state, so both live as long as the
    // filter.
    auto chunks = std::make_shared<ServerChunks>(*faults);
    return [chunks, faults](std::span<const std::uint8_t> bytes) { return chunks->feed(bytes); };
}

void lower_count(ServerLink& link) {
    link.client_count.modify([](std::uint64_t& count) {
        // The count is unsigned: lowering 0 would wrap to the largest value.
        if (count > 0) --count;
    });
}

}  // namespace

asio::awaitable<void> relay_client(asio::ip::tcp::socket client, std::optional<asio::ip::tcp::endpoint> upstream,
                                   std::shared_ptr<ServerLink> link, std::shared_ptr<FaultState> faults,
                                   std::shared_ptr<const StepClock> clock) {
    using namespace asio::experimental::awaitable_operators;
    auto executor = co_await asio::this_coro::executor;
    Sockets sockets{std::move(client), asio::ip::tcp::socket(executor)};
    if (!upstream) {
        auto state = link->server_state.subscribe();
        const auto deadline = clock->now() + front_server_wait;
        // Whichever wait ends first cancels the other. Index 0 is the address wait, whose result
        // may itself be none; after the deadline `upstream` stays empty and the client is closed
        // below without ever being connected.
        auto first = co_await (calmly(address_once_up(state)) || calmly(sleep_until(*clock, deadline)));
        if (first.index() == 0) upstream = std::get<0>(first);
    }
    // The adopter is asked for only once an address is known. The local share keeps the server
    // object alive while the adopted connection lasts.
    if (auto server = upstream ? link->adopter() : nullptr; server && server->running()) {
        // Served by the server itself, without a second socket pair in between.
        co_await server->adopt(std::move(sockets.client), chunk_filter(faults));
        lower_count(*link);
        co_return;
    }
    bool connected = false;
    if (upstream) {
        auto [connect_error] = co_await sockets.server.async_connect(*upstream, async::nothrow);
        connected = !connect_error;
    }
    if (connected) {
        std::error_code ignored;
        // Without this, small messages could be held back to be joined with later ones, which
        // would add delay to the relay.
        sockets.client.set_option(asio::ip::tcp::no_delay(true), ignored);
        sockets.server.set_option(asio::ip::tcp::no_delay(true), ignored);
        (void)co_await (calmly(copy_plain(sockets.client, sockets.server)) ||
                        calmly(copy_chunks(sockets.server, sockets.client, faults)));
        sockets.client.shutdown(asio::socket_base::shutdown_send, ignored);
        sockets.server.shutdown(asio::socket_base::shutdown_send, ignored);
    }
    std::error_code ignored;
    // Reached with or without a server connection. Errors go into `ignored`, so closing a socket
    // that was never opened does not keep the count from being lowered.
    sockets.client.close(ignored);
    sockets.server.close(ignored);
    lower_count(*link);
}

asio::awaitable<void> serve_front(std::shared_ptr<asio::ip::tcp::acceptor> listener, std::shared_ptr<ServerLink> link,
                                  std::shared_ptr<FaultState> faults, std::shared_ptr<const StepClock> clock) {
    auto executor = co_await asio::this_coro::executor;
    std::vector<async::TaskHandle> relays;
    for (;;) {
        // Finished relays are dropped before each accept, so the list does not grow with every
        // client ever served.
        std::erase_if(relays, [](const async::TaskHandle& relay) { return relay.finished(); });
        auto [error, client] = co_await listener->async_accept(async::nothrow);
        // Tested before the error: an abort also makes the accept fail, and would otherwise be
        // logged and retried like any other failure.
        const bool aborted = co_await async::cancelled();
        if (aborted) break;
        if (error) {
            HVX_DEBUG(front_log_target, "simulator front: accept failed", {"error", error.message()});
            const bool slept = co_await async::sleep_for(accept_retry);
            if (!slept) break;
            continue;
        }
        std::error_code ec;
        const auto peer = client.remote_endpoint(ec);
        HVX_DEBUG(front_log_target, "simulator front: a client connected", {"peer", fmt::format("{}:{}", peer.address().to_string(), peer.port())});
        auto upstream = link->server_state.subscribe().borrow();
        const bool on_demand = link->start_on_first_client.load();
        if (!upstream && !on_demand) {
            // The server is down or being replaced: the client may come again.
            client.close(ec);
            continue;
        }
        if (on_demand) link->start_request.notify();
        // Raised before the spawn, so that the relay's lowering cannot come first.
        link->client_count.modify([](std::uint64_t& count) { ++count; });
        relays.push_back(async::TaskHandle::spawn(executor, relay_client(std::move(client), upstream, link, faults, clock),
                                                  front_log_target, "simulator front relay"));
    }
    // Aborted: the relays go with the front-end.
    for (const auto& relay : relays) relay.abort();
}

}  // namespace opc_engine::sim
