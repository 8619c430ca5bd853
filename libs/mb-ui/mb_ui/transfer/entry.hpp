// A transfer entry: one saved Modbus connection as a JSON object that moves between machines, in the
// application's connections transfer file and in the Modbus connections files Pellam shares. It is
// the connection's "connections.json" object with every object's keys in byte order, without "id"
// once it leaves the program, and it may carry the plaintext secret keys "ssh_password" and
// "ssh_key_passphrase" (only a transfer that the user asked to take secrets along writes them).
#pragma once

#include <mb_ui/store/connection_store.hpp>

#include <mb_engine/profile.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_core/result.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui::transfer {

// The two secret keys an entry may carry, in the order they are read.
inline constexpr std::string_view ssh_password_key = "ssh_password";
inline constexpr std::string_view ssh_key_passphrase_key = "ssh_key_passphrase";

// A read entry: the connection (its id empty) and the secrets it carried as (key, text), in the
// order of the secret keys.
struct ReadEntry {
    mb_engine::ConnectionProfile profile;
    std::vector<std::pair<std::string, std::string>> secrets;
};

// The entry of a connection, "id" included (an exporter removes it); keys sorted at every level.
nlohmann::json export_connection(const mb_engine::ConnectionProfile& profile);

// One entry of a list being read; `position` (0-based) only names it in messages ("Entry 5 is not a
// connection", "\"Connection 5\": no name"). Reading changes nothing anywhere.
hvx_core::Result<ReadEntry> read_entry(std::size_t position, hvx_core::json::Node entry);

// The member `key` of a JSON object, none when the object has none.
const hvx_core::json::Node* member(const hvx_core::json::Node& object, std::string_view key);

// An entry given as text, as the application hands it over: "not a connection: ..." when the text
// is not one JSON value; else `read_entry` at position 0.
hvx_core::Result<ReadEntry> parse_entry(std::string_view text);

// The one line an import preview shows under the name: "RTU · /dev/ttyUSB0 · 9600 8N1",
// "TCP · 10.0.0.7:502 via bastion", "RTU over TCP · gw:4001", "Simulator · serves 127.0.0.1:5020".
std::string transport_summary(const mb_engine::TransportProfile& transport);

// "Map a.mbmap.json is not in the maps folder" / "Maps a, b are not in the maps folder": the map
// files the connection names (devices, then a simulator's) that `maps` does not hold; none when all
// are there. A map that failed to load counts as there.
std::optional<std::string> missing_maps_note(const mb_engine::ConnectionProfile& profile,
                                             const std::map<std::string, store::MapEntry>& maps);

}  // namespace mb_ui::transfer
