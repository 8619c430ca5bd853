// Small texts the OPC UA views share: grouped numbers and a connection's short "host:port" label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui {

// `value` with exactly `decimals` digits after the point, rounded from its exact value, and a ","
// before every third digit of the whole part: 1234567.891 with 2 gives "1,234,567.89". A value that
// shows only zeros has no sign; NaN gives "NaN", an infinity "inf".
std::string format_grouped(double value, std::uint8_t decimals);

// An IPv4 or IPv6 address whole, any other host up to its first ".", then ":" and the port.
std::string endpoint_label(std::string_view host, std::uint16_t port);

}  // namespace opc_ui
