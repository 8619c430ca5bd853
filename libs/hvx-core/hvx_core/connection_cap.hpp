// How many connections one of the program's servers (the MQTT bench broker, the OPC UA server)
// serves at once, fitted to the process's descriptor limit: a server whose cap lies above what the
// process may open meets failed accepts before its cap, and then no newcomer can take the place
// of a silent connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hvx_core {

// The connections served at once in a process that may open `descriptor_limit` files (none: no
// limit): `configured`, but never so many that the rest of the program runs out. The rest keeps a
// quarter of the descriptors and at least 256 (the other engines' sockets and serial ports,
// recordings and files being read, fonts, the display and GPU driver, the program's own sessions
// to its servers and the simulated clients, which take a descriptor on either side), though never
// more than half, so that a tiny limit still leaves the server some clients.
std::size_t connection_cap(std::size_t configured, std::optional<std::uint64_t> descriptor_limit);
// The same for this process now, from its soft RLIMIT_NOFILE.
std::size_t process_connection_cap(std::size_t configured);

}  // namespace hvx_core
