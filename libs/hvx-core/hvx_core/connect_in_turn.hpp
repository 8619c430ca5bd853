// A TCP connection to the first of a host's addresses that takes it, with the time split between
// the addresses so that one that drops the request unanswered (a stale IPv6 address, a firewall
// that drops) does not use up the others' time.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <span>
#include <system_error>

namespace hvx_core::async {

// Tries `addresses` in order until one takes the connection. Each try waits at most the time left
// before `deadline` divided by the number of addresses still to try, so the last one gets all that
// is left; none starts once the deadline passed. No error once connected; otherwise the last
// error (asio::error::timed_out when a try got no answer in its share or no time was left,
// asio::error::not_found when there is no address) and a closed socket.
asio::awaitable<std::error_code> connect_in_turn(asio::ip::tcp::socket& socket,
                                                 std::span<const asio::ip::tcp::endpoint> addresses,
                                                 std::chrono::steady_clock::time_point deadline);

// The same for every address a resolver gave, in its order.
asio::awaitable<std::error_code> connect_in_turn(asio::ip::tcp::socket& socket,
                                                 const asio::ip::tcp::resolver::results_type& resolved,
                                                 std::chrono::steady_clock::time_point deadline);

}  // namespace hvx_core::async
