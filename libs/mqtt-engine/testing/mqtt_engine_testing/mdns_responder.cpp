// The scripted mDNS responder of the broker search's tests.
#include <mqtt_engine_testing/mdns_responder.hpp>

#include <poll.h>

#include <array>

namespace mdns_test {
namespace {

namespace dns = mqtt_engine::discover::dns;

// Network byte order, high byte first: 120 becomes 00 78.
void put16(Bytes& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// Each label follows its length byte and a zero byte ends the name: "a", "local" becomes 01 'a' 05
// "local" 00. Labels must stay within 63 bytes, as DNS reads the two top bits of a length as a
// compression pointer.
void put_name(Bytes& out, const dns::Name& name) {
    for (const auto& label : name) {
        out.push_back(std::uint8_t(label.size()));
        out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
}

}  // namespace

dns::Name instance(std::string_view label, std::string_view service_type) {
    // The label bypasses name_from_text, so a dot inside an instance name does not split it.
    dns::Name out{std::string(label)};
    for (auto& l : dns::name_from_text(service_type)) out.push_back(l);
    return out;
}

ResponseBuilder& ResponseBuilder::record(const dns::Name& name, std::uint16_t type, const Bytes& data) {
    put_name(records_, name);
    put16(records_, type);
    put16(records_, 0x8001);  // IN, cache flush
    // The time to live is one 32-bit field written as two halves: 0 and 120 make 120 seconds.
    put16(records_, 0);
    put16(records_, 120);
    // The length precedes the data on the wire, which is why callers build `data` in full first.
    put16(records_, std::uint16_t(data.size()));
    records_.insert(records_.end(), data.begin(), data.end());
    ++count_;
    return *this;
}

ResponseBuilder& ResponseBuilder::ptr(std::string_view name, const dns::Name& target) {
    Bytes data;
    put_name(data, target);
    return record(dns::name_from_text(name), dns::type_ptr, data);
}

ResponseBuilder& ResponseBuilder::srv(const dns::Name& name, std::string_view host, std::uint16_t port) {
    // Priority and weight, both zero, come before the port.
    Bytes data{0, 0, 0, 0};
    put16(data, port);
    put_name(data, dns::name_from_text(host));
    return record(name, dns::type_srv, data);
}

ResponseBuilder& ResponseBuilder::txt(const dns::Name& name, const std::vector<std::string>& items) {
    Bytes data;
    for (const auto& item : items) {
        // The length takes one byte, so an item may hold at most 255 bytes.
        data.push_back(std::uint8_t(item.size()));
        data.insert(data.end(), item.begin(), item.end());
    }
    return record(name, dns::type_txt, data);
}

ResponseBuilder& ResponseBuilder::a(std::string_view host, std::string_view address) {
    const auto b = asio::ip::make_address_v4(std::string(address)).to_bytes();
    return record(dns::name_from_text(host), dns::type_a, Bytes(b.begin(), b.end()));
}

ResponseBuilder& ResponseBuilder::aaaa(std::string_view host, std::string_view address) {
    const auto b = asio::ip::make_address_v6(std::string(address)).to_bytes();
    return record(dns::name_from_text(host), dns::type_aaaa, Bytes(b.begin(), b.end()));
}

Bytes ResponseBuilder::bytes(std::uint16_t id) const {
    Bytes out;
    put16(out, id);
    // Marks the message as an authoritative response. The four counts follow: questions, answers,
    // authority and additional records; everything built here is an answer.
    put16(out, 0x8400);
    put16(out, 0);
    put16(out, count_);
    put16(out, 0);
    put16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
}

LoopbackResponder::LoopbackResponder(Script script) : script_(std::move(script)) {
    socket_.open(asio::ip::udp::v4());
    // Port 0 lets the system pick a free port, which endpoint() reports. Binding comes before the
    // thread starts, so a query sent right after construction is queued.
    socket_.bind(asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    thread_ = std::thread([this] { run(); });
}

LoopbackResponder::~LoopbackResponder() {
    stop_ = true;
    // The loop polls for 20 ms at a time, so it notices the flag soon after; the join keeps the
    // socket and script alive until then.
    thread_.join();
}

asio::ip::udp::endpoint LoopbackResponder::endpoint() const { return socket_.local_endpoint(); }

std::vector<dns::Message> LoopbackResponder::queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

void LoopbackResponder::run() {
    std::array<std::uint8_t, 9000> buffer{};
    while (!stop_) {
        pollfd fd{socket_.native_handle(), POLLIN, 0};
        if (::poll(&fd, 1, 20) <= 0) continue;
        asio::ip::udp::endpoint from;
        asio::error_code ec;
        const std::size_t n = socket_.receive_from(asio::buffer(buffer), from, 0, ec);
        if (ec) continue;
        auto query = dns::decode(std::span(buffer.data(), n));
        if (!query) continue;
        {
            // The query is recorded before it is answered, so a test that has its answer also
            // finds the query. The lock ends before the script runs, which leaves queries() free
            // meanwhile.
            std::lock_guard lock(mutex_);
            queries_.push_back(*query);
        }
        // The script runs on this thread; an empty list leaves the query unanswered.
        for (const Bytes& answer : script_(*query)) socket_.send_to(asio::buffer(answer), from, 0, ec);
    }
}

}  // namespace mdns_test
