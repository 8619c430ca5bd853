// The menu of an OPC UA connection's explorer row: what its state lets the user do, each entry one
// action, from reviewing the server's certificate to deleting the saved connection.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/menu.hpp>

#include <optional>
#include <string>
#include <vector>

namespace opc_ui::proto {

// The entries in menu order. `recording` is the connection the application records, of any
// protocol: it decides between "Record this server" and "Stop recording".
std::vector<subscriptions::MenuEntry> connection_menu_entries(const live::ConnSnapshot& conn,
                                                         const std::optional<std::string>& recording);

}  // namespace opc_ui::proto
