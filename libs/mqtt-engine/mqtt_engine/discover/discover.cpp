// The broker search's two halves and the broker records they report.
#include <mqtt_engine/discover/discover.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/host_port.hpp>
#include <hvx_core/thread.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <memory>
#include <thread>

namespace mqtt_engine::discover {
namespace {

// Opens and at once closes a TCP connection to `addr`; false when it is refused or takes longer
// than the probe time-out. Nothing is sent.
bool probe(const asio::ip::tcp::endpoint& addr) {
    asio::io_context ctx(1);
    asio::ip::tcp::socket socket(ctx);
    asio::steady_timer timer(ctx, probe_timeout);
    bool connected = false;
    socket.async_connect(addr, [&](const asio::error_code& ec) {
        connected = !ec;
        timer.cancel();
    });
    timer.async_wait([&](const asio::error_code& ec) {
        if (!ec) {
            asio::error_code ignored;
            socket.close(ignored);
        }
    });
    ctx.run();
    asio::error_code ignored;
    socket.close(ignored);
    return connected;
}

void probe_search(std::vector<ProbeTarget> probes, hvx_core::Sender<DiscoveryEvent> tx) {
    std::vector<std::thread> threads;
    threads.reserve(probes.size());
    for (const ProbeTarget& target : probes)
        threads.emplace_back([target, tx] {
            if (probe(target.addr)) tx.send(Found{broker_from_probe(target)});
        });
    for (auto& t : threads) t.join();
    tx.send(ProbeDone{});
}

// `querier` is shared only so that the thread body can be copied; this thread alone uses it.
void mdns_search(std::shared_ptr<MdnsQuerier> querier, std::chrono::steady_clock::time_point deadline,
                 hvx_core::Sender<DiscoveryEvent> tx) {
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        for (const ResolvedService& service : querier->poll(std::clamp(left, std::chrono::milliseconds(0),
                                                                         std::chrono::milliseconds(50))))
            if (!tx.send(Found{broker_from_service(service)})) return;  // the handle is gone
        if (!tx.connected()) return;
    }
    tx.send(MdnsDone{});
}

bool address_order(const asio::ip::address& a, const asio::ip::address& b) {
    if (a.is_v4() != b.is_v4()) return a.is_v4();
    return a.is_v4() ? a.to_v4() < b.to_v4() : a.to_v6() < b.to_v6();
}

}  // namespace

std::string DiscoveredBroker::url() const {
    std::string where;
    if (!host.empty()) where = host;
    else if (!addresses.empty())
        where = hvx_core::bracketed_host(addresses.front().to_string());
    return fmt::format("{}://{}:{}", secure ? "mqtts" : "mqtt", where, port);
}

std::optional<std::string> DiscoveredBroker::property(std::string_view key) const {
    for (const auto& [k, v] : properties)
        if (hvx_core::ascii::iequal(k, key)) return v;
    return std::nullopt;
}

DiscoveredBroker broker_from_service(const ResolvedService& service) {
    DiscoveredBroker out;
    // The labels arrive raw, so an instance name with blanks or dots needs no unescaping.
    const std::size_t instance_labels = service.full_name.size() - std::min(service.full_name.size(), service.service_type.size());
    for (std::size_t i = 0; i < instance_labels; ++i) {
        if (i) out.name += '.';
        out.name += service.full_name[i];
    }
    for (std::size_t i = 0; i < service.host.size(); ++i) {
        if (i) out.host += '.';
        out.host += service.host[i];
    }
    out.addresses = service.addresses;
    std::sort(out.addresses.begin(), out.addresses.end(), address_order);
    for (const auto& [k, v] : service.txt)
        out.properties.emplace_back(k, v && hvx_core::utf8::valid(*v) ? *v : std::string());
    out.port = service.port;
    out.secure = !service.service_type.empty() && hvx_core::ascii::iequal(service.service_type.front(), "_secure-mqtt");
    out.local = false;
    return out;
}

DiscoveredBroker broker_from_probe(const ProbeTarget& target) {
    DiscoveredBroker out;
    out.name = target.addr.address().to_string();
    out.addresses = {target.addr.address()};
    out.port = target.addr.port();
    out.secure = out.port == 8883 || target.tls;
    out.local = target.local;
    return out;
}

Browse browse(BrowseRequest request) {
    auto [tx, rx] = hvx_core::channel<DiscoveryEvent>();
    Browse out{std::move(rx), std::chrono::steady_clock::now(), request.timeout};
    try {
        hvx_core::spawn_named("mqtt-probe", [probes = std::move(request.probes), tx] { probe_search(probes, tx); }).detach();
    } catch (const std::system_error& e) {
        tx.send(Error{fmt::format("the probes did not start: {}", e.what())});
        tx.send(ProbeDone{});
    }
    if (!request.mdns) {
        tx.send(MdnsDone{});
        return out;
    }
    std::vector<dns::Name> types{dns::name_from_text(mqtt_service), dns::name_from_text(secure_mqtt_service)};
    auto querier = MdnsQuerier::open(std::move(types), request.mdns_options);
    if (!querier) {
        tx.send(Error{querier.error()});
        tx.send(MdnsDone{});
        return out;
    }
    if (auto asked = (*querier)->ask_services(); !asked) {
        tx.send(Error{asked.error()});
        tx.send(MdnsDone{});
        return out;
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(request.timeout);
    try {
        hvx_core::spawn_named("mqtt-mdns", [q = std::shared_ptr<MdnsQuerier>(std::move(*querier)), deadline, tx] {
            mdns_search(q, deadline, tx);
        }).detach();
    } catch (const std::system_error& e) {
        tx.send(Error{fmt::format("the mDNS search did not start: {}", e.what())});
        tx.send(MdnsDone{});
    }
    return out;
}

}  // namespace mqtt_engine::discover
