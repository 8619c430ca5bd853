// The broker search: mDNS/DNS-SD browsing of the local network for MQTT services, and TCP probes of
// given addresses (this computer's standard ports), at once and for a fixed time. `browse` returns
// at once; the search runs on the threads "mqtt-probe" and "mqtt-mdns" and reports every broker it
// finds as an event on the handle's channel.
#pragma once

#include <mqtt_engine/discover/mdns_query.hpp>

#include <hvx_core/channel.hpp>

#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mqtt_engine::discover {

inline constexpr std::chrono::milliseconds probe_timeout{300};
inline constexpr std::string_view mqtt_service = "_mqtt._tcp.local.";
inline constexpr std::string_view secure_mqtt_service = "_secure-mqtt._tcp.local.";

struct ProbeTarget {
    asio::ip::tcp::endpoint addr;
    bool local = false;  // copied into the broker found: it runs on this computer
    bool tls = false;    // the port is known to speak TLS
};

struct BrowseRequest {
    std::vector<ProbeTarget> probes;
    std::chrono::nanoseconds timeout{std::chrono::seconds(3)};  // of the mDNS browse
    bool mdns = true;
    // Where the mDNS queries go and how they are repeated; the default is the mDNS group.
    MdnsOptions mdns_options = {};
};

struct DiscoveredBroker {
    std::string name;
    std::string host;
    std::vector<asio::ip::address> addresses;
    std::vector<std::pair<std::string, std::string>> properties;
    std::uint16_t port = 0;
    bool secure = false;
    bool local = false;

    // "mqtt://host:port" or "mqtts://..."; the first address (IPv6 in brackets) when no host is known.
    std::string url() const;
    // The value of the first property whose key equals `key` (ASCII letters without regard to case).
    std::optional<std::string> property(std::string_view key) const;

    friend bool operator==(const DiscoveredBroker&, const DiscoveredBroker&) = default;
};

struct Found {
    DiscoveredBroker broker;
};
struct Error {
    std::string text;
};
struct ProbeDone {};
struct MdnsDone {};
using DiscoveryEvent = std::variant<Found, Error, ProbeDone, MdnsDone>;

// The caller's end of one search. Dropping it ends the mDNS part at its next report.
struct Browse {
    hvx_core::Receiver<DiscoveryEvent> events;
    std::chrono::steady_clock::time_point started;
    std::chrono::nanoseconds timeout{};
};

// Starts a search; never fails (failures arrive as Error events).
Browse browse(BrowseRequest request);

// The broker of a resolved service: the instance labels as its name, the host without trailing
// dots, IPv4 addresses before IPv6 ones, each group ascending.
DiscoveredBroker broker_from_service(const ResolvedService& service);
// The broker of a probe that connected.
DiscoveredBroker broker_from_probe(const ProbeTarget& target);

}  // namespace mqtt_engine::discover
