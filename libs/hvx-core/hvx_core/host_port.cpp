#include <hvx_core/host_port.hpp>

#include <fmt/format.h>

namespace hvx_core {

std::string bracketed_host(std::string_view host) {
    if (host.find(':') == std::string_view::npos) return std::string(host);
    return fmt::format("[{}]", host);
}

std::string host_port(std::string_view host, std::uint16_t port) {
    return fmt::format("{}:{}", bracketed_host(host), port);
}

}  // namespace hvx_core
