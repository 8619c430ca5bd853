/*
 * Tries one direct write and awaits the event loop only for the bytes the socket left over.
 */
#include <opc_engine/sim/front_io.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/write.hpp>

namespace opc_engine::sim {

asio::awaitable<std::error_code> send_all(asio::ip::tcp::socket& socket, asio::const_buffer bytes) {
    std::error_code error;
    if (!socket.non_blocking()) socket.non_blocking(true, error);
    const std::size_t sent = error ? 0 : socket.write_some(bytes, error);
    // A full send buffer is no failure: sent is 0 then, and the whole block goes to async_write.
    if (error == asio::error::would_block || error == asio::error::try_again) error = {};
    if (error || sent == bytes.size()) co_return error;
    auto [rest_error, rest] = co_await asio::async_write(socket, bytes + sent, hvx_core::async::nothrow);
    (void)rest;
    co_return rest_error;
}

}  // namespace opc_engine::sim
