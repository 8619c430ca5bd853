// The broker discovery dialog's search: what it asks the engine's broker search for, and the list
// it keeps of what came back, one entry per broker however often and however it was seen. mDNS
// sightings win over probes of the same broker, and probes of this computer over the simulator's.
#pragma once

#include <mqtt_ui/connection_dialog/form.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/discover/discover.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mqtt_ui::discovery {

enum class BrokerSource : std::uint8_t { Mdns = 0, ThisComputer = 1, Simulator = 2 };
std::string_view source_text(BrokerSource source);

// One listed broker. For probes the name is the socket address ("127.0.0.1:1883").
struct ListedBroker {
    mqtt_engine::discover::DiscoveredBroker broker;
    BrokerSource source = BrokerSource::Mdns;
    friend bool operator==(const ListedBroker&, const ListedBroker&) = default;
};

inline constexpr std::chrono::seconds browse_time{3};

struct Discovery {
    std::optional<mqtt_engine::discover::Browse> search;  // none once its channel is dropped
    std::vector<ListedBroker> found;
    std::optional<std::string> error;
    std::chrono::nanoseconds timeout{browse_time};
    bool probe_done = false;
    bool mdns_done = false;
    bool done() const { return probe_done && mdns_done; }
};

struct DiscoverDialog {
    Discovery search;
    std::optional<mqtt_engine::discover::ProbeTarget> simulator_probe;  // the bench broker, when it ran
    // Where "Search again" sends its mDNS queries: the mDNS group unless a test points it elsewhere.
    mqtt_engine::discover::MdnsOptions mdns = {};
};

// The bench broker's probe target on this computer's loopback port `port`.
mqtt_engine::discover::ProbeTarget simulator_target(std::uint16_t port);
// The search's request: 127.0.0.1 ports 1883 and 8883, then the simulator's broker; mDNS for 3 s.
mqtt_engine::discover::BrowseRequest search_request(const std::optional<mqtt_engine::discover::ProbeTarget>& simulator);
// Starts a search (the dialog's opening and "Search again").
Discovery start_search(const std::optional<mqtt_engine::discover::ProbeTarget>& simulator,
                       mqtt_engine::discover::MdnsOptions mdns = {});
DiscoverDialog open_discover(std::optional<std::uint16_t> simulator_port);

// How a reported broker is listed: its source from the target it came from, a probe named by its
// socket address.
ListedBroker listed(mqtt_engine::discover::DiscoveredBroker broker,
                    const std::optional<mqtt_engine::discover::ProbeTarget>& simulator);
// Takes one sighting into the list (replacing, dropping or appending it) and keeps the list sorted.
void take_sighting(std::vector<ListedBroker>& found, ListedBroker sighting);
// Takes every event the search holds; true when anything changed (the frame repaints at once).
bool drain(Discovery& search, const std::optional<mqtt_engine::discover::ProbeTarget>& simulator);

// The new connection's form for a chosen broker in `site`: the Broker section, the name, the URL and
// the version its TXT properties announce.
connection_dialog::NewConnForm form_for(const ListedBroker& broker, std::string_view site);

// The first saved profile that points at the broker: its bench address, else its URL's host and
// port against the broker's host, addresses or loopback.
const store::Profile* saved_profile_for(const ListedBroker& broker, const std::vector<store::Profile>& profiles);

}  // namespace mqtt_ui::discovery
