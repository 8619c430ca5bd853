// The check of a TCP endpoint as the connection form runs it on its host and port fields, for the
// other places that take a host and port from the user.
#pragma once

#include <optional>
#include <string_view>

namespace mb_ui::connection_dialog {

// What is wrong with a typed host and port: `empty_host` for a blank host, "No spaces in a host
// name." for one with white space in it, "Port is 1–65535." for a port that is not a whole number
// in that range. Every message is a literal of the program.
struct EndpointMessages {
    std::optional<std::string_view> host;
    std::optional<std::string_view> port;
};
EndpointMessages check_endpoint(std::string_view host, std::string_view port, std::string_view empty_host);

}  // namespace mb_ui::connection_dialog
