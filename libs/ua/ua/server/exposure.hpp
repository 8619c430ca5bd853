// Whether a server may listen on an address: beyond loopback anyone on the network can reach it,
// so it must not trust unknown client certificates automatically there, nor accept a login
// that came with the program.
#pragma once

#include <ua/server/config.hpp>
#include <ua/wire/error.hpp>

#include <asio/ip/address.hpp>

namespace ua::server {

// Fails with Bad_ConfigurationError and the reason.
Outcome<void> check_exposure(const ServerConfig& config, const asio::ip::address& address);

}  // namespace ua::server
