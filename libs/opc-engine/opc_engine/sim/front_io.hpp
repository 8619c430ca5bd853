// A relay leg's write in the fewest steps: the bytes go out at once, and only what the socket did
// not take waits for it to become writable. An immediate send that completed through the event
// loop would cost the relay another turn of the loop on every block it forwards.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/buffer.hpp>
#include <asio/ip/tcp.hpp>

#include <system_error>

namespace opc_engine::sim {

// All of `bytes` to `socket`, or the error that stopped it. The socket is put in non-blocking mode.
asio::awaitable<std::error_code> send_all(asio::ip::tcp::socket& socket, asio::const_buffer bytes);

}  // namespace opc_engine::sim
