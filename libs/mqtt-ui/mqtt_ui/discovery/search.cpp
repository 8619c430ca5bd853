// The discovery dialog's search and its list of brokers. See search.hpp.
#include <mqtt_ui/discovery/search.hpp>

#include <mqtt_ui/plugin/session_config.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/host_port.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::discovery {
namespace {

using mqtt_engine::discover::DiscoveredBroker;
using mqtt_engine::discover::ProbeTarget;

asio::ip::tcp::endpoint loopback(std::uint16_t port) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

bool share_an_address(const DiscoveredBroker& a, const DiscoveredBroker& b) {
    return std::any_of(a.addresses.begin(), a.addresses.end(), [&](const asio::ip::address& x) {
        return std::find(b.addresses.begin(), b.addresses.end(), x) != b.addresses.end();
    });
}

std::string socket_address_text(const asio::ip::address& address, std::uint16_t port) {
    return hvx_core::host_port(address.to_string(), port);
}

}  // namespace

std::string_view source_text(BrokerSource source) {
    switch (source) {
    case BrokerSource::Mdns: return "mDNS";
    case BrokerSource::ThisComputer: return "this computer";
    case BrokerSource::Simulator: return "simulator";
    }
    return "mDNS";
}

ProbeTarget simulator_target(std::uint16_t port) { return ProbeTarget{loopback(port), true, false}; }

mqtt_engine::discover::BrowseRequest search_request(const std::optional<ProbeTarget>& simulator) {
    mqtt_engine::discover::BrowseRequest r;
    r.probes = {ProbeTarget{loopback(1883), true, false}, ProbeTarget{loopback(8883), true, true}};
    if (simulator) r.probes.push_back(*simulator);
    r.timeout = browse_time;
    r.mdns = true;
    return r;
}

Discovery start_search(const std::optional<ProbeTarget>& simulator, mqtt_engine::discover::MdnsOptions mdns) {
    auto request = search_request(simulator);
    request.mdns_options = mdns;
    Discovery out;
    out.timeout = request.timeout;
    out.search = mqtt_engine::discover::browse(std::move(request));
    return out;
}

DiscoverDialog open_discover(std::optional<std::uint16_t> simulator_port) {
    DiscoverDialog out;
    if (simulator_port) out.simulator_probe = simulator_target(*simulator_port);
    out.search = start_search(out.simulator_probe);
    return out;
}

ListedBroker listed(DiscoveredBroker broker, const std::optional<ProbeTarget>& simulator) {
    ListedBroker out;
    if (!broker.local) {
        out.source = BrokerSource::Mdns;
    } else {
        const bool is_sim = simulator && !broker.addresses.empty() && broker.addresses.front() == simulator->addr.address() &&
                            broker.port == simulator->addr.port();
        out.source = is_sim ? BrokerSource::Simulator : BrokerSource::ThisComputer;
        if (!broker.addresses.empty()) broker.name = socket_address_text(broker.addresses.front(), broker.port);
    }
    out.broker = std::move(broker);
    return out;
}

void take_sighting(std::vector<ListedBroker>& found, ListedBroker sighting) {
    auto same = std::find_if(found.begin(), found.end(), [&](const ListedBroker& l) {
        return l.broker.port == sighting.broker.port &&
               ((l.source == sighting.source && l.broker.name == sighting.broker.name) ||
                share_an_address(l.broker, sighting.broker));
    });
    if (same == found.end()) found.push_back(std::move(sighting));
    else if (sighting.source <= same->source) *same = std::move(sighting);
    else return;  // a better sighting of this broker is listed
    std::stable_sort(found.begin(), found.end(), [](const ListedBroker& a, const ListedBroker& b) {
        if (a.source != b.source) return a.source < b.source;
        return a.broker.name < b.broker.name;
    });
}

bool drain(Discovery& search, const std::optional<ProbeTarget>& simulator) {
    if (!search.search) return false;
    bool changed = false;
    for (;;) {
        auto got = search.search->events.try_recv();
        if (got.status == hvx_core::RecvStatus::Empty) break;
        if (got.status == hvx_core::RecvStatus::Disconnected) {
            changed = changed || !search.done();
            search.probe_done = search.mdns_done = true;
            search.search.reset();
            break;
        }
        changed = true;
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, mqtt_engine::discover::Found>) take_sighting(search.found, listed(std::move(e.broker), simulator));
                else if constexpr (std::is_same_v<E, mqtt_engine::discover::Error>) search.error = std::move(e.text);
                else if constexpr (std::is_same_v<E, mqtt_engine::discover::ProbeDone>) search.probe_done = true;
                else search.mdns_done = true;
            },
            *got.value);
    }
    return changed;
}

connection_dialog::NewConnForm form_for(const ListedBroker& broker, std::string_view site) {
    connection_dialog::NewConnForm form = connection_dialog::default_form(site);
    form.section = connection_dialog::FormSection::Broker;
    form.name = broker.source == BrokerSource::Mdns ? broker.broker.name : fmt::format("Broker on {}", broker.broker.name);
    form.url = broker.broker.url();
    auto version = broker.broker.property("version");
    if (!version) version = broker.broker.property("mqtt");
    form.version = version && !version->empty() && version->front() == '3' ? 4 : 5;
    return form;
}

const store::Profile* saved_profile_for(const ListedBroker& listed_broker, const std::vector<store::Profile>& profiles) {
    const DiscoveredBroker& b = listed_broker.broker;
    for (const store::Profile& p : profiles) {
        auto parsed = plugin::parse_broker_url(p.url);
        if (!parsed) continue;
        if (p.sim_addr && p.sim_addr->port == b.port) {
            asio::error_code ec;
            const auto sim_ip = asio::ip::make_address(p.sim_addr->host, ec);
            if (!ec && std::find(b.addresses.begin(), b.addresses.end(), sim_ip) != b.addresses.end()) return &p;
        }
        if (parsed->port != b.port) continue;
        if (!b.host.empty() && hvx_core::ascii::iequal(parsed->host, b.host)) return &p;
        for (const auto& a : b.addresses)
            if (parsed->host == a.to_string()) return &p;
        if (parsed->host == "localhost" && std::any_of(b.addresses.begin(), b.addresses.end(),
                                                       [](const asio::ip::address& a) { return a.is_loopback(); }))
            return &p;
    }
    return nullptr;
}

}  // namespace mqtt_ui::discovery
