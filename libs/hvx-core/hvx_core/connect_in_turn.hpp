// A TCP connection to the first of a host's addresses that takes it, with the time split between
// the addresses so that one that drops the request unanswered (a stale IPv6 address, a firewall
// that drops) does not use up the others' time.
//
// Only the engines' sources include this header: it brings in Asio's coroutines (standalone,
// ASIO_STANDALONE), which their targets set up.
#pragma once

#include <hvx_core/async_wait.hpp>

#include <asio/awaitable.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <span>
#include <system_error>
#include <vector>

namespace hvx_core::async {

// Tries `addresses` in order until one takes the connection. Each try waits at most the time left
// before `deadline` divided by the number of addresses still to try, so the last one gets all that
// is left; none starts once the deadline passed. No error once connected; otherwise the last
// error (asio::error::timed_out when a try got no answer in its share or no time was left,
// asio::error::not_found when there is no address) and a closed socket.
inline asio::awaitable<std::error_code> connect_in_turn(asio::ip::tcp::socket& socket,
                                                        std::span<const asio::ip::tcp::endpoint> addresses,
                                                        Clock::time_point deadline) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer share(socket.get_executor());
    std::error_code last = asio::error::not_found;
    std::error_code ignored;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            last = asio::error::timed_out;
            break;
        }
        share.expires_after(left / static_cast<Clock::duration::rep>(addresses.size() - i));
        socket.close(ignored);  // the next address may be of the other IP version
        auto raced = co_await (socket.async_connect(addresses[i], nothrow) || share.async_wait(nothrow));
        if (raced.index() == 1) {
            last = asio::error::timed_out;
            continue;
        }
        const auto [error] = std::get<0>(raced);
        if (!error) co_return std::error_code{};
        last = error;
    }
    socket.close(ignored);
    co_return last;
}

// The same for every address a resolver gave, in its order.
inline asio::awaitable<std::error_code> connect_in_turn(asio::ip::tcp::socket& socket,
                                                        const asio::ip::tcp::resolver::results_type& resolved,
                                                        Clock::time_point deadline) {
    std::vector<asio::ip::tcp::endpoint> addresses;
    for (const auto& entry : resolved) addresses.push_back(entry.endpoint());
    co_return co_await connect_in_turn(socket, addresses, deadline);
}

}  // namespace hvx_core::async
