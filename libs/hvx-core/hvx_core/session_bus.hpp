// Where the user's D-Bus session bus is, from the environment alone (no connection is made).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace hvx_core {

// Reads one environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The real environment.
std::optional<std::string> process_env(const char* name);

// DBUS_SESSION_BUS_ADDRESS when set; else "unix:path=$XDG_RUNTIME_DIR/bus" when XDG_RUNTIME_DIR is set
// and that file exists; else nullopt (no session bus).
std::optional<std::string> session_bus_address(const EnvLookup& env = process_env);

// A value escaped for a D-Bus address ("unix:path=<escaped>"): every byte outside
// [-0-9A-Za-z_/.\*] becomes %XX.
std::string dbus_address_escape(std::string_view value);

}  // namespace hvx_core
