// mDNS answers from the network: the decoder takes any datagram, never reads outside it, and every
// name it gives back stays within the DNS limit.
#include <mqtt_engine/discover/dns_message.hpp>

#include <cstdlib>

using namespace mqtt_engine::discover;

namespace {

void check(const dns::Name& name) {
    std::size_t wire = 1;
    for (const auto& label : name) {
        if (label.empty() || label.size() > 63) std::abort();
        wire += 1 + label.size();
    }
    if (wire > dns::max_name_bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto message = dns::decode(std::span(data, size));
    if (!message) return 0;
    if (message->records.size() > dns::max_records) std::abort();
    for (const auto& q : message->questions) check(q.name);
    for (const auto& r : message->records) {
        check(r.name);
        check(r.target);
        std::size_t txt = 0;
        for (const auto& [k, v] : r.txt) txt += k.size() + (v ? v->size() : 0);
        if (txt > dns::max_txt_bytes) std::abort();
    }
    return 0;
}
