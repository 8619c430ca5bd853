// The mDNS querier of the broker search: it asks for the MQTT service types, follows up on services
// whose host, port, properties or addresses are still missing, and gathers what the answers say
// until a service is resolved. It sends its queries from an ephemeral port, so responders answer it
// by unicast (RFC 6762, section 6.7) and no daemon or shared port 5353 is needed.
#pragma once

#include <mqtt_engine/discover/dns_message.hpp>

#include <hvx_core/result.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mqtt_engine::discover {

struct MdnsOptions {
    // Where queries go: the mDNS group by default; a test points it at a responder on loopback.
    asio::ip::udp::endpoint target{asio::ip::make_address_v4("224.0.0.251"), 5353};
    std::chrono::milliseconds repeat{1000};  // queries go out again after this
    int rounds = 3;                           // how many times the service queries go out
};

// A service with everything a connection needs.
struct ResolvedService {
    dns::Name service_type;  // as asked, e.g. "_mqtt._tcp.local."
    dns::Name full_name;     // instance labels followed by the service type
    dns::Name host;
    std::uint16_t port = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> txt;
    std::vector<asio::ip::address> addresses;
};

class MdnsQuerier {
public:
    // Opens the socket; the error is the text for the user.
    static hvx_core::Result<std::unique_ptr<MdnsQuerier>> open(std::vector<dns::Name> service_types,
                                                              MdnsOptions options);

    // Sends the service queries now (and counts a round); the error is the send's failure.
    hvx_core::Status ask_services();
    // Sends the next round of service queries when it is due, waits up to `wait` for answers and
    // takes every datagram that has come. Returns the services resolved since the last call, each
    // once per search.
    std::vector<ResolvedService> poll(std::chrono::milliseconds wait);
    // Takes one datagram's records into the search; public for tests of the gathering alone.
    std::vector<ResolvedService> take(const dns::Message& message);

    MdnsQuerier(const MdnsQuerier&) = delete;
    MdnsQuerier& operator=(const MdnsQuerier&) = delete;
    ~MdnsQuerier();

private:
    struct Instance {
        std::size_t type_index = 0;
        dns::Name full_name;
        std::optional<dns::Name> host;
        std::uint16_t port = 0;
        std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> txt;
        bool asked = false;
        bool reported = false;
    };

    MdnsQuerier(std::vector<dns::Name> service_types, MdnsOptions options);
    Instance* instance_for(const dns::Name& name, bool create_for_ptr, std::size_t type_index);
    std::vector<ResolvedService> resolved_now();
    void ask_missing();
    void send(const std::vector<dns::Question>& questions);

    std::vector<dns::Name> types_;
    MdnsOptions options_;
    asio::io_context ctx_{1};
    asio::ip::udp::socket socket_{ctx_};
    std::uint16_t next_id_ = 1;
    int rounds_sent_ = 0;
    std::chrono::steady_clock::time_point last_round_{};
    std::vector<Instance> instances_;
    // Addresses by host name (lower-cased name text), in the order they came, without repeats.
    std::map<std::string, std::vector<asio::ip::address>> addresses_;
    std::set<std::string> hosts_asked_;
};

}  // namespace mqtt_engine::discover
