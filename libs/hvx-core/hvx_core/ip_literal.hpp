// Whether a host name is written as an address: certificates name such hosts in their IP
// alternative names, TLS sends no server name for them, and views show them whole.
#pragma once

#include <string_view>

namespace hvx_core {

// An IPv4 literal in dotted decimal (four parts, no leading zeros) or an IPv6 literal in any of its
// text forms, without brackets.
bool is_ip_literal(std::string_view host);

}  // namespace hvx_core
