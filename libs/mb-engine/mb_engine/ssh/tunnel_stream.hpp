// The stream of an open direct-tcpip channel.
#pragma once

#include <mb_engine/ssh/libssh_parts.hpp>
#include <mb_engine/transport.hpp>

namespace mb_engine::ssh::detail {

// Owns the socket to the bastion, the session and the channel; dropping it closes all three.
std::unique_ptr<transport::Stream> tunnel_stream(asio::ip::tcp::socket socket, Session session, Channel channel);

}  // namespace mb_engine::ssh::detail
