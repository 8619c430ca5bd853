// The OPC UA entries of the shell's menus: the command palette's and a connection row's.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/subscriptions/menu.hpp>

#include <halvex/records.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::proto {

// The OPC UA entries of the application's command palette, built afresh from the snapshot on every
// call: the fixed commands, then what each connection offers by name (its subscriptions, the nodes
// they monitor, the methods its address space shows), so typing a name jumps to the right page.

// The twelve fixed entries; `publishing` is false while the user paused publishing.
std::vector<halvex::ProtocolAction> fixed_palette_entries(bool publishing);

// Every subscription of the row, whatever its state; an event subscription opens the alarms page.
void subscription_entries(const live::ConnSnapshot& row, std::vector<halvex::ProtocolAction>& out);
// While the session is up: each NodeId the row's data subscriptions monitor, once, as first met.
void node_entries(const live::ConnSnapshot& row, std::vector<halvex::ProtocolAction>& out);
// While the session is up and writes are not barred: each method of the row's node index that has
// a known parent, ordered by the parent's then the method's NodeId text.
void method_entries(const live::ConnSnapshot& row, std::vector<halvex::ProtocolAction>& out);

// The fixed entries, then per row its subscriptions and nodes, then the methods of all rows.
std::vector<halvex::ProtocolAction> palette_entries(std::span<const live::ConnSnapshot> rows, bool publishing);

// "Discover OPC UA servers" (command "discover") and the bench simulator's entry (command "sim").
halvex::ProtocolAction discover_entry();
halvex::ProtocolAction simulator_entry(std::string_view endpoint_url);

// The three notations with `current` in force, titled "NodeId notation".
halvex::NotationChoice notation_choice(Notation current);

// The menu of an OPC UA connection's explorer row: what its state lets the user do, each entry one
// action, from reviewing the server's certificate to deleting the saved connection.

// The entries in menu order. `recording` is the connection the application records, of any
// protocol: it decides between "Record this server" and "Stop recording".
std::vector<subscriptions::MenuEntry> connection_menu_entries(const live::ConnSnapshot& conn,
                                                         const std::optional<std::string>& recording);

}  // namespace opc_ui::proto
