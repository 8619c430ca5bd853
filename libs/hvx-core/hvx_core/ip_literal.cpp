#include <hvx_core/ip_literal.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace hvx_core {

bool is_ip_literal(std::string_view host) {
    const std::string text(host);  // inet_pton takes a C string
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, text.c_str(), address) == 1 || ::inet_pton(AF_INET6, text.c_str(), address) == 1;
}

}  // namespace hvx_core
