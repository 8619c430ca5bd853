// The mDNS querier: queries out, answers gathered per service instance. See mdns_query.hpp.
#include <mqtt_engine/discover/mdns_query.hpp>

#include <hvx_core/ascii.hpp>

#include <fmt/format.h>

#include <asio/ip/multicast.hpp>

#include <poll.h>

#include <algorithm>
#include <array>

namespace mqtt_engine::discover {
namespace {

// Host names reach the map from SRV targets and from the names of address records, which may
// differ in case. Lower-casing brings them to one entry: "Broker.local." and "broker.local." both
// become "broker.local.", in line with dns::same_name.
std::string key(const dns::Name& name) { return hvx_core::ascii::lower(dns::name_text(name)); }

}  // namespace

MdnsQuerier::MdnsQuerier(std::vector<dns::Name> service_types, MdnsOptions options)
    : types_(std::move(service_types)), options_(options) {}

MdnsQuerier::~MdnsQuerier() {
    asio::error_code ignored;
    socket_.close(ignored);
}

hvx_core::Result<std::unique_ptr<MdnsQuerier>> MdnsQuerier::open(std::vector<dns::Name> service_types,
                                                                  MdnsOptions options) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<MdnsQuerier> q(new MdnsQuerier(std::move(service_types), options));
    asio::error_code ec;
    const auto protocol = options.target.protocol();
    q->socket_.open(protocol, ec);
    // Port 0 lets the system choose a free port. Each step runs only while `ec` is clear, because
    // a later successful call would wipe out the first error.
    if (!ec) q->socket_.bind(asio::ip::udp::endpoint(protocol, 0), ec);
    // poll() drains the socket in a loop and relies on an empty queue giving an error at once
    // instead of blocking.
    if (!ec) q->socket_.non_blocking(true, ec);
    if (!ec && options.target.address().is_multicast()) q->socket_.set_option(asio::ip::multicast::hops(255), ec);
    if (ec) return hvx_core::fail(fmt::format("mDNS could not open a socket: {}", ec.message()));
    return q;
}

// Throws std::system_error when the send fails; both callers catch it. An empty list sends nothing
// and uses up no id. Ids wrap from 65535 to 0, which is harmless because take() does not compare
// them.
void MdnsQuerier::send(const std::vector<dns::Question>& questions) {
    if (questions.empty()) return;
    const auto datagram = dns::encode_query(next_id_++, questions);
    asio::error_code ec;
    socket_.send_to(asio::buffer(datagram), options_.target, 0, ec);
    if (ec) throw std::system_error(ec);
}

hvx_core::Status MdnsQuerier::ask_services() {
    std::vector<dns::Question> questions;
    // The unicast-response bit is set while no round has gone out: true at rounds_sent_ 0, false
    // at 1 and 2. A failed first send leaves the count at 0, so the retry carries the bit again.
    for (const dns::Name& type : types_)
        questions.push_back(dns::Question{type, dns::type_ptr, rounds_sent_ == 0});
    try {
        send(questions);
    } catch (const std::system_error& e) {
        return hvx_core::fail(fmt::format("mDNS query failed: {}", e.code().message()));
    }
    // Reached only after a send that did not fail. A failed round is neither counted nor timed, so
    // poll() may try it again on its next call.
    ++rounds_sent_;
    last_round_ = std::chrono::steady_clock::now();
    return {};
}

// Finds the instance by name or adds it; null means the name belongs to none of the asked types.
// `type_index` is used only when a PTR record creates the entry. The pointer is good until the
// next push_back into instances_, so callers use it at once.
MdnsQuerier::Instance* MdnsQuerier::instance_for(const dns::Name& name, bool create_for_ptr, std::size_t type_index) {
    for (Instance& i : instances_)
        if (dns::same_name(i.full_name, name)) return &i;
    if (!create_for_ptr) {
        // An SRV or TXT record of a service that no PTR has named yet: kept when it is one of ours.
        auto it = std::find_if(types_.begin(), types_.end(), [&](const dns::Name& t) {
            // The name must be strictly longer than the type: "Broker._mqtt._tcp.local." has four
            // labels against three and passes, while the bare type is not an instance.
            return name.size() > t.size() && dns::ends_with(name, t);
        });
        if (it == types_.end()) return nullptr;
        type_index = std::size_t(it - types_.begin());
    }
    instances_.push_back(Instance{type_index, name, {}, 0, {}, false, false});
    return &instances_.back();
}

std::vector<ResolvedService> MdnsQuerier::take(const dns::Message& message) {
    if (!message.response) return {};
    for (const dns::Record& r : message.records) {
        switch (r.type) {
        case dns::type_ptr:
            for (std::size_t t = 0; t < types_.size(); ++t)
                if (dns::same_name(r.name, types_[t]) && r.target.size() > types_[t].size() &&
                    dns::ends_with(r.target, types_[t]))
                    instance_for(r.target, true, t);
            break;
        case dns::type_srv:
            if (Instance* i = instance_for(r.name, false, 0)) {
                i->host = r.target;
                i->port = r.port;
            }
            break;
        case dns::type_txt:
            // An empty TXT record still sets the optional, so a service without properties can be
            // resolved.
            if (Instance* i = instance_for(r.name, false, 0)) i->txt = r.txt;
            break;
        case dns::type_a:
        case dns::type_aaaa: {
            // Addresses are kept for whatever host they name, even before an SRV record mentions
            // it, so the order in which records arrive does not matter.
            auto& list = addresses_[key(r.name)];
            if (r.address && std::find(list.begin(), list.end(), *r.address) == list.end()) list.push_back(*r.address);
            break;
        }
        default:
            break;
        }
    }
    return resolved_now();
}

// Scans every instance after each response, since one address record can complete several services
// on the same host. Host, TXT and at least one address are required; addresses that come after the
// report are not delivered.
std::vector<ResolvedService> MdnsQuerier::resolved_now() {
    std::vector<ResolvedService> out;
    for (Instance& i : instances_) {
        if (i.reported || !i.host || !i.txt) continue;
        auto addrs = addresses_.find(key(*i.host));
        if (addrs == addresses_.end() || addrs->second.empty()) continue;
        i.reported = true;
        out.push_back(ResolvedService{types_[i.type_index], i.full_name, *i.host, i.port, *i.txt, addrs->second});
    }
    return out;
}

void MdnsQuerier::ask_missing() {
    // Each instance is followed up once per round: what its answers left out, then its host's
    // addresses once the host is known.
    std::vector<dns::Question> questions;
    for (Instance& i : instances_) {
        if (i.reported) continue;
        if (!i.asked) {
            if (!i.host) questions.push_back(dns::Question{i.full_name, dns::type_srv, false});
            if (!i.txt) questions.push_back(dns::Question{i.full_name, dns::type_txt, false});
            i.asked = true;
        }
        // The insert succeeds once per host and round, so two services on one host cause a single
        // pair of address questions.
        if (i.host && !addresses_.contains(key(*i.host)) && hosts_asked_.insert(key(*i.host)).second) {
            questions.push_back(dns::Question{*i.host, dns::type_a, false});
            questions.push_back(dns::Question{*i.host, dns::type_aaaa, false});
        }
    }
    try {
        send(questions);
    } catch (const std::system_error&) {
        // The next round asks again; a search that cannot send at all has already reported it.
    }
}

std::vector<ResolvedService> MdnsQuerier::poll(std::chrono::milliseconds wait) {
    const auto now = std::chrono::steady_clock::now();
    if (rounds_sent_ < options_.rounds && now - last_round_ >= options_.repeat) {
        (void)ask_services();
        // Follow-ups or their answers may have been lost, so a new round lets each unresolved
        // instance and host be asked about again.
        for (Instance& i : instances_) i.asked = false;
        hosts_asked_.clear();
    }
    pollfd fd{socket_.native_handle(), POLLIN, 0};
    if (::poll(&fd, 1, int(wait.count())) <= 0) return {};
    std::vector<ResolvedService> out;
    std::array<std::uint8_t, 9000> buffer{};  // the largest mDNS message (RFC 6762, section 17)
    for (;;) {
        asio::ip::udp::endpoint from;
        asio::error_code ec;
        const std::size_t n = socket_.receive_from(asio::buffer(buffer), from, 0, ec);
        // Running out of datagrams is the normal way out of this loop.
        if (ec) break;
        auto message = dns::decode(std::span(buffer.data(), n));
        if (!message) continue;  // a malformed datagram is nobody's answer
        for (auto& s : take(*message)) out.push_back(std::move(s));
    }
    // Runs after the whole queue is read, so nothing is asked for that a waiting datagram already
    // answered.
    ask_missing();
    return out;
}

}  // namespace mqtt_engine::discover
