// The broker search end to end: TCP probes against a real mosquitto and a closed port, and the mDNS
// browse against a scripted responder on loopback (never a multicast group): answers in one
// datagram, answers that need follow-up queries, garbage among the answers, the secure service
// type, and a search that finds nothing.
#include <mqtt_engine_testing/mdns_responder.hpp>
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/discover/discover.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <variant>

namespace {

using namespace mqtt_engine::discover;
using namespace std::chrono_literals;
namespace dns = mqtt_engine::discover::dns;

// Every event of a search, until its last sender has gone (both halves have ended).
std::vector<DiscoveryEvent> all_events(Browse& b) {
    std::vector<DiscoveryEvent> out;
    for (;;) {
        auto got = b.events.recv_for(20s);
        if (got.status != hvx_core::RecvStatus::Value) {
            EXPECT_EQ(got.status, hvx_core::RecvStatus::Disconnected) << "the search did not end";
            return out;
        }
        out.push_back(std::move(*got.value));
    }
}

std::vector<DiscoveredBroker> found(const std::vector<DiscoveryEvent>& events) {
    std::vector<DiscoveredBroker> out;
    for (const auto& e : events)
        if (auto* f = std::get_if<Found>(&e)) out.push_back(f->broker);
    return out;
}

template <class T>
std::size_t count(const std::vector<DiscoveryEvent>& events) {
    return std::size_t(std::count_if(events.begin(), events.end(), [](const auto& e) { return std::holds_alternative<T>(e); }));
}

asio::ip::tcp::endpoint loopback(std::uint16_t port) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

BrowseRequest mdns_only(const mdns_test::LoopbackResponder& responder, std::chrono::milliseconds timeout) {
    BrowseRequest r;
    r.timeout = timeout;
    r.mdns_options.target = responder.endpoint();
    r.mdns_options.repeat = 200ms;
    return r;
}

TEST(Discover, ProbesFindALocalBrokerAndSkipAClosedPort) {
    if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    wire_test::Mosquitto broker;
    ASSERT_TRUE(broker.running());
    const hvx_test::RefusingPort closed;
    BrowseRequest r;
    r.mdns = false;
    r.probes = {{loopback(broker.port()), true, false}, {loopback(closed.port()), true, false}};
    Browse b = browse(r);
    const auto events = all_events(b);
    EXPECT_EQ(count<ProbeDone>(events), 1u);
    EXPECT_EQ(count<MdnsDone>(events), 1u);
    EXPECT_EQ(count<Error>(events), 0u);
    const auto brokers = found(events);
    ASSERT_EQ(brokers.size(), 1u);
    EXPECT_EQ(brokers[0].name, "127.0.0.1");
    EXPECT_EQ(brokers[0].host, "");
    EXPECT_FALSE(brokers[0].secure);
    EXPECT_TRUE(brokers[0].local);
    EXPECT_EQ(brokers[0].url(), fmt::format("mqtt://127.0.0.1:{}", broker.port()));
    EXPECT_TRUE(std::holds_alternative<ProbeDone>(events.back()) || std::holds_alternative<MdnsDone>(events.back()));
}

TEST(Discover, NothingFoundGivesOnlyTheTwoEnds) {
    mdns_test::LoopbackResponder silent([](const dns::Message&) { return std::vector<mdns_test::Bytes>{}; });
    const hvx_test::RefusingPort closed;
    BrowseRequest r = mdns_only(silent, 400ms);
    r.probes = {{loopback(closed.port()), true, false}};
    const auto start = std::chrono::steady_clock::now();
    Browse b = browse(r);
    const auto events = all_events(b);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(count<ProbeDone>(events), 1u);
    EXPECT_EQ(count<MdnsDone>(events), 1u);
    const auto queries = silent.queries();
    ASSERT_GE(queries.size(), 1u);
    ASSERT_EQ(queries[0].questions.size(), 2u);
    EXPECT_EQ(dns::name_text(queries[0].questions[0].name), "_mqtt._tcp.local.");
    EXPECT_EQ(dns::name_text(queries[0].questions[1].name), "_secure-mqtt._tcp.local.");
}

TEST(Discover, OnlyTheFirstRoundAsksForAUnicastAnswer) {
    mdns_test::LoopbackResponder silent([](const dns::Message&) { return std::vector<mdns_test::Bytes>{}; });
    MdnsOptions options;
    options.target = silent.endpoint();
    auto q = MdnsQuerier::open({dns::name_from_text(mqtt_service)}, options);
    ASSERT_TRUE(q) << q.error();
    ASSERT_TRUE((*q)->ask_services());
    ASSERT_TRUE((*q)->ask_services());
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (silent.queries().size() < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
    const auto queries = silent.queries();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_TRUE(queries[0].questions[0].unicast_response);
    EXPECT_FALSE(queries[1].questions[0].unicast_response);
}

TEST(Discover, AnswerInOneDatagramAmongGarbage) {
    const auto inst = mdns_test::instance("Bench Broker", mqtt_service);
    mdns_test::LoopbackResponder responder([&](const dns::Message& q) {
        std::vector<mdns_test::Bytes> out;
        if (q.questions.empty() || q.questions[0].type != dns::type_ptr) return out;
        out.push_back({0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0xC0, 12});  // a looping name
        out.push_back(mdns_test::ResponseBuilder()
                          .ptr(mqtt_service, inst)
                          .srv(inst, "bench.local.", 1883)
                          .txt(inst, {"version=5", "flag", "bad=\xff"})
                          .aaaa("bench.local", "fe80::1")
                          .a("bench.local", "192.168.7.30")
                          .a("bench.local", "192.168.7.20")
                          .bytes(q.id));
        return out;
    });
    // The search's own browse time: the answer comes at once, the rounds after it ask again.
    Browse b = browse(mdns_only(responder, 3s));
    const auto brokers = found(all_events(b));
    ASSERT_EQ(brokers.size(), 1u) << "reported once although asked again";
    const DiscoveredBroker& br = brokers[0];
    EXPECT_EQ(br.name, "Bench Broker");
    EXPECT_EQ(br.host, "bench.local");
    EXPECT_EQ(br.port, 1883);
    EXPECT_FALSE(br.secure);
    EXPECT_FALSE(br.local);
    ASSERT_EQ(br.addresses.size(), 3u);
    EXPECT_EQ(br.addresses[0].to_string(), "192.168.7.20");
    EXPECT_EQ(br.addresses[1].to_string(), "192.168.7.30");
    EXPECT_EQ(br.addresses[2].to_string(), "fe80::1");
    const std::vector<std::pair<std::string, std::string>> props{{"version", "5"}, {"flag", ""}, {"bad", ""}};
    EXPECT_EQ(br.properties, props);
    EXPECT_EQ(br.property("VERSION"), "5");
    EXPECT_EQ(br.property("missing"), std::nullopt);
    EXPECT_EQ(br.url(), "mqtt://bench.local:1883");
}

TEST(Discover, FollowsUpASecureServiceNamedByPtrAlone) {
    const auto inst = mdns_test::instance("Plant", secure_mqtt_service);
    mdns_test::LoopbackResponder responder([&](const dns::Message& q) {
        std::vector<mdns_test::Bytes> out;
        for (const auto& question : q.questions) {
            mdns_test::ResponseBuilder r;
            if (question.type == dns::type_ptr && dns::name_text(question.name) == secure_mqtt_service) r.ptr(secure_mqtt_service, inst);
            else if (question.type == dns::type_srv && question.name == inst) r.srv(inst, "plant.local", 8884);
            else if (question.type == dns::type_txt && question.name == inst) r.txt(inst, {});
            else if (question.type == dns::type_aaaa) r.aaaa("plant.local", "2001:db8::5");
            else continue;
            out.push_back(r.bytes(q.id));
        }
        return out;
    });
    // The querier alone, polled until the service is resolved: each answer leads to the next query.
    MdnsOptions options;
    options.target = responder.endpoint();
    auto q = MdnsQuerier::open({dns::name_from_text(mqtt_service), dns::name_from_text(secure_mqtt_service)}, options);
    ASSERT_TRUE(q) << q.error();
    ASSERT_TRUE((*q)->ask_services());
    std::vector<DiscoveredBroker> brokers;
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (brokers.empty() && std::chrono::steady_clock::now() < give_up)
        for (const auto& s : (*q)->poll(50ms)) brokers.push_back(broker_from_service(s));
    ASSERT_EQ(brokers.size(), 1u);
    EXPECT_EQ(brokers[0].name, "Plant");
    EXPECT_TRUE(brokers[0].secure);
    EXPECT_EQ(brokers[0].url(), "mqtts://plant.local:8884");
    ASSERT_EQ(brokers[0].addresses.size(), 1u);
    EXPECT_TRUE(brokers[0].addresses[0].is_v6());
}

TEST(Discover, UrlOfABrokerWithoutHostName) {
    DiscoveredBroker b;
    b.port = 1883;
    b.addresses = {asio::ip::make_address("2001:db8::7"), asio::ip::make_address("10.0.0.2")};
    EXPECT_EQ(b.url(), "mqtt://[2001:db8::7]:1883");
    b.addresses = {asio::ip::make_address("10.0.0.2")};
    b.secure = true;
    EXPECT_EQ(b.url(), "mqtts://10.0.0.2:1883");
    EXPECT_TRUE(broker_from_probe({loopback(8883), true, false}).secure);
    EXPECT_TRUE(broker_from_probe({loopback(9000), true, true}).secure);
    EXPECT_FALSE(broker_from_probe({loopback(9000), false, false}).secure);
}

}  // namespace
