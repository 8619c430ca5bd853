// Small text rules of the live state: site ids, the host and port of an endpoint URL and the names
// of event types. Pure; they keep nothing.
#pragma once

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::live {

// The registered OPC UA port, for URLs that give none or an invalid one.
inline constexpr std::uint16_t default_port = 4840;

// ASCII letters lowered and digits kept; every other character (non-ASCII ones included) separates,
// and the pieces are joined with single "-": "  Hall 3 / Line B" is "hall-3-line-b".
std::string slug(std::string_view text);

struct HostPort {
    std::string host;
    std::uint16_t port = default_port;
    friend bool operator==(const HostPort&, const HostPort&) = default;
};

// The authority after "://" (user information kept), an IPv6 host without its brackets; a port
// that is not a plain decimal number up to 65535 (an optional "+" allowed) gives 4840.
HostPort host_and_port(std::string_view url);

// The last component of a path text when it is an ordinary name (a trailing "/" ignored), else the
// whole text: "/w/plant.uawatch.yaml" is "plant.uawatch.yaml", "/w/.." and "/" stay as they are.
std::string path_file_name(std::string_view path);

// The standard BrowseName of the namespace-0 event and condition types the alarm views meet, else
// the NodeId's text ("ns=3;s=PumpAlarmType").
std::string event_type_name(const opc_core::NodeId& type);

}  // namespace opc_ui::live
