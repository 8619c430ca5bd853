#include <hvx_core/connect_in_turn.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>

#include <vector>

namespace hvx_core::async {


asio::awaitable<std::error_code> connect_in_turn(asio::ip::tcp::socket& socket,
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

asio::awaitable<std::error_code> connect_in_turn(asio::ip::tcp::socket& socket,
                                                 const asio::ip::tcp::resolver::results_type& resolved,
                                                 Clock::time_point deadline) {
    std::vector<asio::ip::tcp::endpoint> addresses;
    for (const auto& entry : resolved) addresses.push_back(entry.endpoint());
    co_return co_await connect_in_turn(socket, addresses, deadline);
}

}  // namespace hvx_core::async
