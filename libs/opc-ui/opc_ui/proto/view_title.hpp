// The title of an OPC UA page, as its tab, its page header and the palette show it.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/view_key.hpp>

#include <span>
#include <string>

namespace opc_ui::proto {

// Items: the subscription's name ("Subscription {id}" while it is not in the snapshot). Node: the
// display name of a subscription item written exactly as the key's NodeId text, else the name the
// connection's node cache holds for it, else the key's text. Watch: the file name, else the whole
// path. Recording: its name. The other pages have fixed titles ("Trace", "Server", "Alarms &
// events", "History", "Simulator", "Decoder", "Certificates").
std::string view_title(const ViewKey& key, std::span<const live::ConnSnapshot> connections);

}  // namespace opc_ui::proto
