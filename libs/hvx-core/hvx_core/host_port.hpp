// A host and port written as one text, "host:port": an IPv6 address goes in brackets there, or its
// own colons would run into the port's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hvx_core {

// The host as it stands before ":port" in an address or a URL: in brackets when it holds a ":" (an
// IPv6 address), as it is otherwise.
std::string bracketed_host(std::string_view host);

// "host:port" with the host as bracketed_host writes it.
std::string host_port(std::string_view host, std::uint16_t port);

}  // namespace hvx_core
