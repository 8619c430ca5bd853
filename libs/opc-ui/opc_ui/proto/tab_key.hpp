// An OPC UA page as the shell's tabs meet it: the page inside a tab key, its title and its icon.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>

#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::proto {

// The OPC UA pages inside the shell's tab keys. The shell only stores and compares keys; the
// plug-in reads them back with `parse_tab_key`. A page of a connection carries the connection id
// as the key's target; the plug-in-wide pages (certificates, watch lists, recordings) carry the
// OPC UA protocol byte instead. The key's hint (its third text part) is never set here: the shell
// may add one to name an item inside the page.

// "items" (target and subscription number), "node" (target and NodeId text), "trace", "server",
// "alarms", "history", "sim" (target), "decoder" (nothing else: the application's own page),
// "certs" (protocol byte), "watch" (path and protocol byte), "recording" (folder name and protocol
// byte).
halvex::TabKey tab_key(const state::ViewKey& key);

// The page a tab key names, or none for a key of another kind or protocol. The subscription number
// is an unsigned 32-bit decimal with an optional leading "+". A recording's name must be one
// folder name: a key that names a place outside the recordings folder is not one of ours. The
// decoder tab is the application's and never parses. Parts the page does not use are ignored.
std::optional<state::ViewKey> parse_tab_key(const halvex::TabKey& tab);

// `parse_tab_key`, limited to the keys whose connection this plug-in lists: the kinds of a
// connection's pages ("sim", "server", ...) are also other protocols' kinds, and their tabs carry
// that protocol's connection id.
std::optional<state::ViewKey> parse_own_tab_key(const halvex::TabKey& tab,
                                          const std::function<bool(std::string_view connection)>& listed);

// The title of an OPC UA page, as its tab, its page header and the palette show it.

// Items: the subscription's name ("Subscription {id}" while it is not in the snapshot). Node: the
// display name of a subscription item written exactly as the key's NodeId text, else the name the
// connection's node cache holds for it, else the key's text. Watch: the file name, else the whole
// path. Recording: its name. The other pages have fixed titles ("Trace", "Server", "Alarms &
// events", "History", "Simulator", "Decoder", "Certificates").
std::string view_title(const state::ViewKey& key, std::span<const live::ConnSnapshot> connections);

// The icon of an OPC UA page's kind, as its tab and its title path show it.
halvex::Glyph view_icon(const state::ViewKey& key);

}  // namespace opc_ui::proto
