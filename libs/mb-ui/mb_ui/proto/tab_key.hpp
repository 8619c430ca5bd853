// The pages a Modbus tab can show and the text form of each inside the shell's tab key. The shell
// only stores and compares keys; the plug-in makes them with `tab_key` and reads them back with
// `parse_tab_key`.
#pragma once

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mb_ui::proto {

struct Device {
    std::uint8_t unit = 0;
    friend auto operator<=>(const Device&, const Device&) = default;
};
struct Bus {
    friend auto operator<=>(const Bus&, const Bus&) = default;
};
struct Traffic {
    friend auto operator<=>(const Traffic&, const Traffic&) = default;
};
struct Scan {
    friend auto operator<=>(const Scan&, const Scan&) = default;
};
struct Simulator {
    friend auto operator<=>(const Simulator&, const Simulator&) = default;
};
struct Address {
    friend auto operator<=>(const Address&, const Address&) = default;
};
struct Map {
    std::string file;
    friend auto operator<=>(const Map&, const Map&) = default;
};
struct Recordings {
    friend auto operator<=>(const Recordings&, const Recordings&) = default;
};

// In this order; the first six belong to a connection, Map and Recordings to none.
using ViewTarget = std::variant<Device, Bus, Traffic, Scan, Simulator, Address, Map, Recordings>;

// "device", "bus", "traffic", "scan", "sim", "address", "map", "recordings".
std::string_view kind_text(const ViewTarget& target);
bool bound_to_connection(const ViewTarget& target);

// The tab key: the connection as target for connection-bound pages (empty when none is given), the
// unit in decimal as item of a device page, the file name as item of a map page; map and
// recordings pages carry the Modbus protocol byte 0. The key's hint is never set here.
halvex::TabKey tab_key(const ViewTarget& target, std::optional<std::string_view> connection);
// The page of a key; none for a kind that is not one of the eight, a missing or superfluous part,
// or a unit that is not 0-255 in decimal (an optional leading "+").
std::optional<ViewTarget> parse_tab_key(const halvex::TabKey& key);

}  // namespace mb_ui::proto
