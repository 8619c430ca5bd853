// Real peer: a mosquitto broker (Debian's mosquitto 2.0.11) that the test starts on a loopback port of
// its own. Our encoder's CONNECT, SUBSCRIBE, PUBLISH (QoS 0, 1 and 2, by topic alias, Sparkplug B),
// UNSUBSCRIBE, PINGREQ and DISCONNECT go to it under MQTT 5 and MQTT 3.1.1, and everything it answers
// is read with our decoder: CONNACK, SUBACK, PUBACK, PUBREC, PUBREL, PUBCOMP, the delivered PUBLISH
// packets, UNSUBACK, PINGRESP and a will.
#include "socket_util.hpp"

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <hvx_test/mosquitto_process.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <deque>
#include <thread>

namespace {

using namespace mqtt_core;
using peer_test::Fd;

Fd connect_to(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Fd{};
    return fd;
}

// A mosquitto listening on 127.0.0.1 only, without persistence.
class Broker {
public:
    std::uint16_t port() const { return broker_.port(); }
    bool running() const { return broker_.running(); }
    std::string log() const { return broker_.log(); }

private:
    hvx_test::MosquittoProcess broker_{[](std::uint16_t port) {
        return "listener " + std::to_string(port) + " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    }};
};

// One client connection: packets out through the encoder, packets in through the decoder; packets
// that arrive while another is awaited wait in `pending`.
class Client {
public:
    Client(std::uint16_t port, Version v) : fd_(connect_to(port)), version_(v) {}

    bool connected() const { return fd_.get() >= 0; }
    void send(const Packet& p) {
        auto bytes = encode_packet(p, version_);
        ASSERT_TRUE(bytes) << bytes.error().fmt();
        ASSERT_TRUE(peer_test::write_all(fd_.get(), *bytes));
    }
    // The next packet of type T, read whole and decoded under this client's version.
    template <class T>
    std::optional<T> expect() {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (auto* t = std::get_if<T>(&*it)) {
                T found = std::move(*t);
                pending_.erase(it);
                return found;
            }
        for (int i = 0; i < 16; ++i) {
            const auto bytes = peer_test::read_packet(fd_.get());
            if (bytes.empty()) return std::nullopt;
            auto d = decode_packet(bytes, DecodeOptions{std::nullopt, version_, true});
            EXPECT_TRUE(d) << d.error().fmt();
            if (!d) return std::nullopt;
            EXPECT_EQ(d->trailing, 0u);
            EXPECT_FALSE(d->fields.empty());
            if (auto* t = std::get_if<T>(&d->packet)) return std::move(*t);
            pending_.push_back(std::move(d->packet));
        }
        return std::nullopt;
    }
    bool closed_by_peer() { return peer_test::read_packet(fd_.get(), 5000).empty() && pending_.empty(); }
    void drop() { fd_.reset(); }

private:
    Fd fd_;
    Version version_;
    std::deque<Packet> pending_;
};

Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

class MosquittoBroker : public testing::TestWithParam<Version> {};

TEST_P(MosquittoBroker, EveryExchangeReadsBack) {
    if (!hvx_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    const Version v = GetParam();
    const bool v5 = v == Version::V5;
    Broker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    Client c(broker.port(), v);
    ASSERT_TRUE(c.connected());

    // An empty client identifier: MQTT 5 brokers assign one (§3.2.2.3.7); 3.1.1 needs Clean Session.
    c.send(Connect{v, "", true, 30, v5 ? Properties{{SessionExpiryInterval{0}}} : Properties{}, {}, {}, {}});
    auto connack = c.expect<ConnAck>();
    ASSERT_TRUE(connack);
    EXPECT_EQ(connack->code, 0);
    if (v5) {
        EXPECT_TRUE(connack->props.assigned_client_identifier()) << debug_text(connack->props);
        EXPECT_GT(connack->props.first<TopicAliasMaximum>().value_or(0), 0);
    }

    c.send(Subscribe{1, {}, {{"halvex/test/#", {QoS::ExactlyOnce, false, false, 0}}, {"spBv1.0/g/+/e", {QoS::AtLeastOnce}}}});
    auto suback = c.expect<SubAck>();
    ASSERT_TRUE(suback);
    EXPECT_EQ(suback->pid, 1);
    EXPECT_EQ(suback->codes, (std::vector<std::uint8_t>{2, 1}));

    // QoS 0 comes back as sent.
    Properties props = v5 ? Properties{{ContentType{"text/plain"}, UserProperty{{"site", "north"}}}} : Properties{};
    c.send(Publish{false, QoS::AtMostOnce, false, "halvex/test/a", 0, props, text("21.5")});
    auto q0 = c.expect<Publish>();
    ASSERT_TRUE(q0);
    EXPECT_EQ(q0->topic, "halvex/test/a");
    EXPECT_EQ(q0->payload, text("21.5"));
    EXPECT_EQ(q0->props, props) << "MQTT 5 brokers forward the properties unchanged (§3.3.2.3)";

    // QoS 1: our PUBACK comes, and the message is delivered at QoS 1 with its own identifier.
    c.send(Publish{false, QoS::AtLeastOnce, false, "halvex/test/b", 7, {}, text("one")});
    auto puback = c.expect<PubAck>();
    ASSERT_TRUE(puback);
    EXPECT_EQ(puback->pid, 7);
    auto q1 = c.expect<Publish>();
    ASSERT_TRUE(q1);
    EXPECT_EQ(q1->qos, QoS::AtLeastOnce);
    EXPECT_EQ(q1->payload, text("one"));
    c.send(PubAck{{q1->pid, 0, {}}});

    // QoS 2 both ways: PUBREC, PUBREL, PUBCOMP for ours; PUBREC, PUBREL, PUBCOMP for the delivery.
    c.send(Publish{false, QoS::ExactlyOnce, false, "halvex/test/c", 8, {}, text("two")});
    auto pubrec = c.expect<PubRec>();
    ASSERT_TRUE(pubrec);
    EXPECT_EQ(pubrec->pid, 8);
    c.send(PubRel{{8, 0, {}}});
    auto pubcomp = c.expect<PubComp>();
    ASSERT_TRUE(pubcomp);
    EXPECT_EQ(pubcomp->pid, 8);
    auto q2 = c.expect<Publish>();
    ASSERT_TRUE(q2);
    EXPECT_EQ(q2->qos, QoS::ExactlyOnce);
    c.send(PubRec{{q2->pid, 0, {}}});
    auto pubrel = c.expect<PubRel>();
    ASSERT_TRUE(pubrel);
    EXPECT_EQ(pubrel->pid, q2->pid);
    c.send(PubComp{{q2->pid, 0, {}}});

    if (v5) {
        // A topic alias set by one PUBLISH names the topic of the next, whose own Topic Name is empty.
        c.send(Publish{false, QoS::AtMostOnce, false, "halvex/test/alias", 0, {{TopicAlias{1}}}, text("x")});
        c.send(Publish{false, QoS::AtMostOnce, false, "", 0, {{TopicAlias{1}}}, text("y")});
        auto first = c.expect<Publish>();
        auto second = c.expect<Publish>();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->topic, "halvex/test/alias");
        EXPECT_EQ(second->topic, "halvex/test/alias");
        EXPECT_EQ(second->payload, text("y"));
    }

    // A Sparkplug B birth written by our payload writer, read back by our payload reader.
    sparkplug::Payload birth;
    birth.timestamp = 1'700'000'000'000;
    birth.seq = 0;
    birth.metrics = {sparkplug::Metric::make("bdSeq", sparkplug::datatype::Int64, {sparkplug::TypedValue::Int{3}}),
                     sparkplug::Metric::make("temp", sparkplug::datatype::Float, {sparkplug::TypedValue::Double{21.5}})};
    c.send(Publish{false, QoS::AtMostOnce, false, "spBv1.0/g/NBIRTH/e", 0, {}, sparkplug::pb::encode_payload(birth)});
    auto sp = c.expect<Publish>();
    ASSERT_TRUE(sp);
    auto read_back = sparkplug::pb::decode_payload(sp->payload);
    ASSERT_TRUE(read_back);
    EXPECT_EQ(*read_back, birth) << "the birth crosses the broker byte for byte";

    // A will: a second client vanishes without DISCONNECT and the broker publishes its will.
    {
        Client w(broker.port(), v);
        ASSERT_TRUE(w.connected());
        w.send(Connect{v, "halvex-will", true, 30, {}, Will{"halvex/test/will", text("gone"), QoS::AtLeastOnce, false, {}},
                       "user", Bytes{'p', 'w'}});
        auto ok = w.expect<ConnAck>();
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->code, 0);
        w.drop();
    }
    auto will = c.expect<Publish>();
    ASSERT_TRUE(will);
    EXPECT_EQ(will->topic, "halvex/test/will");
    EXPECT_EQ(will->payload, text("gone"));
    if (will->qos != QoS::AtMostOnce) c.send(PubAck{{will->pid, 0, {}}});

    c.send(Unsubscribe{2, {}, {"halvex/test/#"}});
    auto unsuback = c.expect<UnsubAck>();
    ASSERT_TRUE(unsuback);
    EXPECT_EQ(unsuback->pid, 2);
    EXPECT_EQ(unsuback->codes, v5 ? std::vector<std::uint8_t>{0} : std::vector<std::uint8_t>{});

    c.send(PingReq{});
    EXPECT_TRUE(c.expect<PingResp>());

    c.send(Disconnect{});
    EXPECT_TRUE(c.closed_by_peer()) << "the broker closes the connection after DISCONNECT";
}

INSTANTIATE_TEST_SUITE_P(Versions, MosquittoBroker, testing::Values(Version::V5, Version::V311),
                         [](const auto& info) { return info.param == Version::V5 ? "mqtt5" : "mqtt311"; });

}  // namespace
