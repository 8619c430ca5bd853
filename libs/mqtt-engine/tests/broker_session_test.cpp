// Sessions of the bench broker across connections: resumption with queued and in-flight QoS 1 and 2
// messages, the client's Maximum Packet Size, takeover, assigned client ids, the CONNECT refusals,
// wills, keep alive and the QoS 2 table.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_engine/sim/broker_connection.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <gtest/gtest.h>


namespace broker_test {
namespace {

// Follows sessions past the end of a single connection: clients are closed, replaced or refused,
// and the tests check what the broker keeps, sends again, drops or publishes for them. One test
// drives the broker's core and two connections by hand with recorded output; the others speak over
// loopback. Where a lost connection must be noticed before the next step, the test polls the
// broker's statistics, because closing a socket returns before the broker has seen it. The helper
// below gives a CONNECT a Session Expiry Interval, without which an MQTT 5 session ends with its
// connection.
Connect persistent_connect(std::string id, std::uint32_t expiry = 300, bool clean = false) {
    Connect c = make_connect(std::move(id), Version::V5, clean);
    c.props.push_back(SessionExpiryInterval{expiry});
    return c;
}

// Message "1" is sent but never acknowledged, "2" and "3" arrive while the subscriber is away, and
// "0" is not kept. The first resumption has to bring 1, 2 and 3 in that order, and the second has
// to continue each from the point it had reached.
TEST(BrokerSessions, ResumeDeliversQueuedAndResendsInFlight) {
    RunningBroker broker;
    {
        TestClient sub(broker.port(), Version::V5);
        ASSERT_TRUE(sub.connect(persistent_connect("keeper", 300, true)));
        // Granted QoS 2, so each message keeps the QoS it was published with.
        ASSERT_TRUE(sub.subscribe(1, {filter("q/#", 2)}));
        TestClient pub(broker.port(), Version::V5);
        ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
        ASSERT_TRUE(pub.publish(message("q/one", "1", 1, 1)));
        auto first = sub.receive_publish();  // in flight, never acknowledged
        ASSERT_TRUE(first);
        EXPECT_EQ(first->pid, 1);
        // Closed with no DISCONNECT and no PUBACK, so the session stays with packet identifier 1
        // still in flight.
        sub.close();
        ASSERT_TRUE(pub.receive());  // PUBACK
        // Let the broker see the end of the subscriber's stream before more arrive for it.
        ASSERT_TRUE(eventually([&] { return !broker.core().stats().waiting.empty(); }));
        ASSERT_TRUE(pub.publish(message("q/two", "2", 2, 2)));
        ASSERT_TRUE(pub.publish(message("q/three", "3", 1, 3)));
        ASSERT_TRUE(pub.publish(message("q/zero", "0", 0)));  // lost: QoS 0 is not queued
        // These two are the PUBREC for "2" and the PUBACK for "3". The publisher never sends its
        // PUBREL, yet "2" is delivered later: the broker passes a QoS 2 message on when the
        // PUBLISH arrives.
        ASSERT_TRUE(pub.receive());
        ASSERT_TRUE(pub.receive());
    }
    TestClient back(broker.port(), Version::V5);
    // Asks with clean start off and the same client id; a clean start would throw away what the
    // session holds.
    auto ack = back.connect(persistent_connect("keeper"));
    ASSERT_TRUE(ack);
    EXPECT_TRUE(ack->session_present);
    auto again = back.receive_publish();
    ASSERT_TRUE(again);
    // A repeated delivery keeps its packet identifier and sets the DUP flag, so the client can
    // tell it from a new message.
    EXPECT_TRUE(again->dup);
    EXPECT_EQ(again->pid, 1);
    EXPECT_EQ(text(again->payload), "1");
    auto two = back.receive_publish();
    auto three = back.receive_publish();
    ASSERT_TRUE(two && three);
    EXPECT_EQ(text(two->payload), "2");
    EXPECT_EQ(two->qos, QoS::ExactlyOnce);
    // "2" was only queued, never sent, so this is its first delivery and DUP has to be off.
    EXPECT_FALSE(two->dup);
    EXPECT_EQ(text(three->payload), "3");
    EXPECT_FALSE(back.receive(300));

    // QoS 2 past PUBREC comes back as PUBREL on the next resumption.
    ASSERT_TRUE(back.send(PubRec{{two->pid, 0, {}}}));
    auto rel = back.receive();
    ASSERT_TRUE(rel && std::holds_alternative<PubRel>(*rel));
    back.close();
    // The broker has to see this close too, so that the third connection resumes a waiting
    // session.
    ASSERT_TRUE(eventually([&] { return !broker.core().stats().waiting.empty(); }));
    TestClient third(broker.port(), Version::V5);
    ASSERT_TRUE(third.connect(persistent_connect("keeper")));
    std::vector<std::uint8_t> types;
    for (int i = 0; i < 3; ++i)
        if (auto p = third.receive()) types.push_back(packet_type(*p));
    // pid 1 (QoS 1) again as PUBLISH, pid 2 as PUBREL, pid 3 as PUBLISH, in identifier order
    EXPECT_EQ(types, (std::vector<std::uint8_t>{3, 6, 3}));
    // A fourth packet would mean that something was sent twice, for example a PUBLISH for
    // identifier 2 beside its PUBREL.
    EXPECT_FALSE(third.receive(300));
}

TEST(BrokerSessions, ReceiveMaximumHoldsTheRestInTheQueue) {
    RunningBroker broker;
    TestClient sub(broker.port(), Version::V5);
    Connect c = make_connect("slow", Version::V5);
    // At most two QoS 1 or 2 deliveries may be unacknowledged at a time. Of the messages 0 to 3,
    // two go out, and each PUBACK lets exactly one more follow.
    c.props.push_back(ReceiveMaximum{2});
    ASSERT_TRUE(sub.connect(c));
    ASSERT_TRUE(sub.subscribe(1, {filter("w", 1)}));
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    // Packet identifiers start at 1, as 0 is not valid in MQTT.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pub.publish(message("w", std::to_string(i), 1, static_cast<std::uint16_t>(i + 1))));
    auto a = sub.receive_publish();
    auto b = sub.receive_publish();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(sub.receive(300));
    // Frees one of the two places: "2" follows, and "3" stays queued because "1" and "2" now fill
    // the window.
    ASSERT_TRUE(sub.send(PubAck{{a->pid, 0, {}}}));
    auto next = sub.receive_publish();
    ASSERT_TRUE(next);
    EXPECT_EQ(text(next->payload), "2");
    EXPECT_FALSE(sub.receive(300));
}

TEST(BrokerSessions, MessagesAboveTheClientsMaximumPacketSizeAreDroppedAsIfDelivered) {
    RunningBroker broker;
    TestClient sub(broker.port(), Version::V5);
    Connect c = make_connect("small", Version::V5);
    // The three limits work together: 64 bytes rule out the first message, a window of one would
    // block for good if the dropped message kept its place, and a non-zero alias maximum shows
    // whether the drop used up an alias.
    c.props.push_back(MaximumPacketSize{64});
    c.props.push_back(ReceiveMaximum{1});
    c.props.push_back(TopicAliasMaximum{4});
    ASSERT_TRUE(sub.connect(c));
    ASSERT_TRUE(sub.subscribe(1, {filter("m/#", 1)}));
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    // The payload alone is 100 bytes, so no form of this packet fits into 64.
    ASSERT_TRUE(pub.publish(message("m/big", std::string(100, 'x'), 1, 1)));
    ASSERT_TRUE(pub.publish(message("m/big", "fits", 1, 2)));
    auto got = sub.receive_publish();
    ASSERT_TRUE(got) << "the dropped message kept its place in a window of one";
    EXPECT_EQ(text(got->payload), "fits");
    EXPECT_EQ(got->topic, "m/big") << "no alias was taken for the message that was never sent";
    // Alias 1 together with the full topic is what a first use looks like. Had the dropped message
    // taken the alias, the client would now see an alias it was never told about.
    EXPECT_EQ(got->props.first<TopicAlias>(), std::optional<std::uint16_t>(1));
    ASSERT_TRUE(sub.send(PubAck{{got->pid, 0, {}}}));
    EXPECT_FALSE(sub.receive(300));
}

// The first copy on a topic would carry its new alias beside the full topic: one that fits the
// client's Maximum Packet Size only without it goes without one, and a later copy takes the alias.
TEST(BrokerSessions, ACopyThatFitsOnlyWithoutANewAliasGoesWithoutOne) {
    RunningBroker broker;
    TestClient sub(broker.port(), Version::V5);
    Connect c = make_connect("small", Version::V5);
    // The limit is met to the byte. The 7 below is the topic's two length bytes and five
    // characters, and the alias property takes three bytes, one for its identifier and two for its
    // value.
    c.props.push_back(MaximumPacketSize{64});
    c.props.push_back(TopicAliasMaximum{4});
    ASSERT_TRUE(sub.connect(c));
    ASSERT_TRUE(sub.subscribe(1, {filter("m/#", 1)}));
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    // QoS 1 on "m/big": 2 + 7 + 2 + 1 + 52 = 64 bytes without an alias, 67 with one.
    const std::string fits_exactly(52, 'x');
    std::uint16_t pid = 0;
    // Identifiers run 1, 2, 3. All three messages share a topic, so only their size and order
    // decide how each one goes out.
    for (const std::string& payload : {fits_exactly, std::string("small"), std::string("again")})
        ASSERT_TRUE(pub.publish(message("m/big", payload, 1, ++pid)));
    using Row = std::tuple<std::string, std::optional<std::uint16_t>, std::string>;
    std::vector<Row> seen;
    for (int i = 0; i < 3; ++i) {
        auto p = sub.receive_publish();
        ASSERT_TRUE(p) << "copy " << i << " was lost";
        seen.emplace_back(p->topic, p->props.first<TopicAlias>(), text(p->payload));
    }
    // The first copy has the topic and no alias, the second introduces alias 1 beside the topic,
    // and the third can leave the topic empty. If the first copy had registered the alias without
    // sending it, the second would already come with an empty topic.
    EXPECT_EQ(seen, (std::vector<Row>{{"m/big", std::nullopt, fits_exactly}, {"m/big", 1, "small"}, {"", 1, "again"}}));
}

TEST(BrokerSessions, TakeoverDisconnectsTheOldConnectionWithoutItsWill) {
    RunningBroker broker;
    TestClient watcher(broker.port(), Version::V5);
    ASSERT_TRUE(watcher.connect(make_connect("watcher", Version::V5)));
    ASSERT_TRUE(watcher.subscribe(1, {filter("will/#", 0)}));

    TestClient first(broker.port(), Version::V5);
    Connect c = make_connect("dup", Version::V5);
    c.will = Will{"will/dup", {'x'}, QoS::AtMostOnce, false, {}};
    ASSERT_TRUE(first.connect(c));
    TestClient second(broker.port(), Version::V5);
    // With clean start off the newcomer joins the session while the first connection is still
    // open, so the session is present although neither CONNECT asked for an expiry.
    auto ack = second.connect(make_connect("dup", Version::V5, /*clean=*/false));
    ASSERT_TRUE(ack);
    EXPECT_TRUE(ack->session_present);

    auto bye = first.receive();
    ASSERT_TRUE(bye && std::holds_alternative<Disconnect>(*bye));
    // 0x8E is "session taken over". The old client gets this reason before its connection closes.
    EXPECT_EQ(std::get<Disconnect>(*bye).reason, 0x8E);
    EXPECT_TRUE(first.closed_within(3000));
    EXPECT_FALSE(watcher.receive(300)) << "the taken-over connection published its will";
}

namespace broker = mqtt_engine::sim::broker;

// The sending side of a connection in memory: every packet the broker sent it, and the kick.
class RecordedIo final : public broker::ConnectionIo {
public:
    // Takes each call as one whole MQTT 5 packet and notes only its type. ASSERT_TRUE needs a
    // function returning void; if decoding fails, it marks the test as failed and leaves this
    // function, with nothing recorded.
    void send(std::span<const std::uint8_t> bytes) override {
        auto decoded = decode_packet(bytes, {std::nullopt, Version::V5, false});
        ASSERT_TRUE(decoded);
        sent.push_back(packet_type(decoded->packet));
    }
    // Only noted, with nothing closed. This holds open the moment between the kick and the old
    // connection's end, in which the test feeds that connection more packets.
    void kick() override { kicked = true; }
    void stop() override {}
    void expire() override {}
    void stall() override {}
    // Reports room for any size, so the broker has no reason to hold a packet back and each effect
    // shows up in the list at once.
    bool can_take(std::size_t) const override { return true; }
    bool awaiting_connect() const override { return false; }
    void give_way() override {}

    std::vector<std::uint8_t> sent;  // packet types, in order
    bool kicked = false;
};

// The encoder's result is dereferenced unchecked, so it may only be given packets that can be
// encoded as MQTT 5.
std::vector<std::uint8_t> wire(const Packet& packet) { return *encode_packet(packet, Version::V5); }

// Between a takeover and the moment the old connection sees its kick, what it still reads belongs
// to a session that is no longer its own: it changes nothing there and answers nothing to the
// newcomer. (Driven by hand, as the interleaving is up to the runtime.)
TEST(BrokerSessions, TheOldConnectionsLastPacketsLeaveTheTakenOverSessionAlone) {
    // Built with empty endpoints and used without sockets or a running event loop: each call below
    // does its work on the test's own thread, which fixes the order of events.
    auto core = std::make_shared<broker::BrokerCore>(RunningBroker::quiet_config(), asio::ip::tcp::endpoint{},
                                                     asio::ip::tcp::endpoint{});
    // Both recorders are declared before the connections that refer to them, so they are destroyed
    // after them.
    auto old_io = std::make_shared<RecordedIo>();
    auto new_io = std::make_shared<RecordedIo>();
    broker::Connection old_connection(core);
    ASSERT_TRUE(old_connection.open(wire(persistent_connect("keeper", 300, true)), *old_io));
    old_connection.on_frame(wire(Subscribe{1, {}, {filter("t", 1)}}));
    // Handed to the core directly, without a publishing client. The subscriber holds it
    // unacknowledged under packet identifier 1 when the takeover comes.
    core->handle(broker::BrokerMessage{"t", {'x'}, {}, std::nullopt, std::nullopt, false, 1});
    EXPECT_EQ(old_io->sent, (std::vector<std::uint8_t>{2, 9, 3}));  // CONNACK, SUBACK, PUBLISH 1

    broker::Connection new_connection(core);
    // Same client id with clean start off: the newcomer takes the session along with its message
    // in flight, which is sent again at once.
    ASSERT_TRUE(new_connection.open(wire(persistent_connect("keeper")), *new_io));
    EXPECT_TRUE(old_io->kicked);
    EXPECT_EQ(new_io->sent, (std::vector<std::uint8_t>{2, 3}));  // CONNACK, PUBLISH 1 again
    // Emptied so that anything recorded from here on was caused by the old connection's packets.
    new_io->sent.clear();

    // Each of these would leave a trace if it were acted on: the PUBACK would release message 1,
    // the ping, the QoS 1 publish and the two subscription packets would draw answers, "other"
    // would be added and "t" removed.
    const std::vector<Packet> late{
        PubAck{{1, 0, {}}},
        PingReq{},
        message("u", "from the old socket", 1, 5),
        Subscribe{2, {}, {filter("other", 0)}},
        Unsubscribe{3, {}, {"t"}},
    };
    for (const auto& p : late) old_connection.on_frame(wire(p));
    EXPECT_TRUE(new_io->sent.empty()) << "the newcomer got answers to the old connection's packets";
    {
        // The session belongs to the core and is read under its mutex. The block ends the lock,
        // and the use of the pointer, before a connection is driven again.
        std::lock_guard lock(core->mutex);
        const broker::BrokerSession* s = core->state.find("keeper");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->in_flight_count(), 1u) << "the old connection's PUBACK took the newcomer's message";
        EXPECT_EQ(s->subscriptions.size(), 1u);
        EXPECT_TRUE(s->subscriptions.contains("t"));
    }
    // The counterpart to the ignored PUBACK: the same bytes from the connection that owns the
    // session do release the message, so the earlier count of one was not due to a malformed
    // packet.
    new_connection.on_frame(wire(PubAck{{1, 0, {}}}));
    std::lock_guard lock(core->mutex);
    EXPECT_EQ(core->state.find("keeper")->in_flight_count(), 0u);
}

TEST(BrokerSessions, AssignedIdsAndConnectRefusals) {
    auto config = RunningBroker::quiet_config();
    config.credentials = std::pair<std::string, std::string>{"op", "s3cret"};
    // Caps what a client may ask for; the 3600 seconds requested further down are cut to this.
    config.max_session_expiry = 600;
    RunningBroker broker(config);
    auto with_login = [](Connect c, std::string password) {
        c.username = "op";
        c.password = Bytes(password.begin(), password.end());
        return c;
    };
    {
        TestClient bad(broker.port(), Version::V5);
        auto ack = bad.connect(with_login(make_connect("x", Version::V5), "wrong"));
        ASSERT_TRUE(ack);
        // The same kind of refusal has a code per version: 0x86 in MQTT 5, with a reason string,
        // and 0x04 in MQTT 3.1.1, which has no properties to carry one.
        EXPECT_EQ(ack->code, 0x86);
        EXPECT_EQ(ack->props.reason_string(), "bad user name or password");
        EXPECT_TRUE(bad.closed_within(3000));
    }
    {
        TestClient bad(broker.port(), Version::V311);
        auto ack = bad.connect(make_connect("x", Version::V311));  // no login at all
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->code, 0x04);
    }
    {
        TestClient empty(broker.port(), Version::V311);
        // The login is right here, so the refusal is about the client id: MQTT 3.1.1 allows an
        // empty one only with a clean session, and 0x02 means "identifier rejected".
        auto ack = empty.connect(with_login(make_connect("", Version::V311, /*clean=*/false), "s3cret"));
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->code, 0x02);
    }
    TestClient one(broker.port(), Version::V5);
    TestClient two(broker.port(), Version::V5);
    // The same request is fine in MQTT 5, where the broker picks an id and returns it in the
    // CONNACK.
    Connect asks = with_login(make_connect("", Version::V5, /*clean=*/false), "s3cret");
    asks.props.push_back(SessionExpiryInterval{3600});
    auto a1 = one.connect(asks);
    auto a2 = two.connect(with_login(make_connect("", Version::V5), "s3cret"));
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(a1->code, 0x00);
    // Exact ids are expected, so the broker has to generate them repeatably under this
    // configuration. The last part is 1 for the first id handed out although three connections
    // were refused before it: a refusal uses up no number.
    EXPECT_EQ(a1->props.assigned_client_identifier(), "auto-6C1F0A93-1");
    EXPECT_EQ(a2->props.assigned_client_identifier(), "auto-6C1F0A94-2");
    // A granted expiry that differs from the requested one has to be told to the client: min(3600,
    // 600) = 600. The second client asked for none, so it is told nothing.
    EXPECT_EQ(a1->props.first<SessionExpiryInterval>(), 600u);
    EXPECT_FALSE(a2->props.first<SessionExpiryInterval>());  // granted as asked
}

// A will whose topic is no topic name is refused with the CONNECT (MQTT 5: 0x90, MQTT 3.1.1: the
// connection closes), so it is never published nor retained.
TEST(BrokerSessions, AWillTopicThatIsNoTopicNameIsRefused) {
    RunningBroker broker;
    TestClient watcher(broker.port(), Version::V5);
    ASSERT_TRUE(watcher.connect(make_connect("watcher", Version::V5)));
    // Matches the topic of any will that slips through, so the watcher would see it.
    ASSERT_TRUE(watcher.subscribe(1, {filter("#", 0)}));
    struct Case {
        std::string topic;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"x/#", "will topic: a topic name cannot contain the wildcards + or #"},
        {"a/+/b", "will topic: a topic name cannot contain the wildcards + or #"},
        {"", "will topic: a topic is at least one character"},
    };
    for (const auto& c : cases) {
        for (Version version : {Version::V5, Version::V311}) {
            TestClient client(broker.port(), version);
            Connect connect = make_connect("willing", version);
            // Retained, so a will accepted by mistake would also leave an entry in the retained
            // store, which is checked after the loop.
            connect.will = Will{c.topic, {'w'}, QoS::AtLeastOnce, /*retain=*/true, {}};
            auto ack = client.connect(connect);
            if (version == Version::V5) {
                ASSERT_TRUE(ack) << c.topic;
                EXPECT_EQ(ack->code, 0x90) << c.topic;
                EXPECT_EQ(ack->props.reason_string(), c.reason) << c.topic;
            } else {
                // An empty result means the connection ended without a CONNACK.
                EXPECT_FALSE(ack) << c.topic;
            }
            EXPECT_TRUE(client.closed_within(3000)) << c.topic;
        }
    }
    // Checked once for all six attempts. A will would be published when its connection ends, and
    // each of those connections has closed by now.
    EXPECT_FALSE(watcher.receive(300)) << "a refused will was published";
    EXPECT_TRUE(broker.core().stats().retained_topics.empty());
    // A plain will topic is still taken.
    TestClient fine(broker.port(), Version::V5);
    // Shows that the refusals come from the topic and not from wills as such.
    Connect connect = make_connect("fine", Version::V5);
    connect.will = Will{"will/fine", {'w'}, QoS::AtMostOnce, false, {}};
    auto ack = fine.connect(connect);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->code, 0x00);
}

// A CONNECT that does not decode: only an unsupported protocol version is answered (CONNACK 0x01 in
// MQTT 3.1.1 form), any other fault closes the connection without an answer, also when its text
// names a version.
TEST(BrokerSessions, OnlyAnUnsupportedVersionIsAnsweredWithReturnCode1) {
    // CONNECT with keep alive 60 and client id "a"; `flags` and `rest` (what follows the client id).
    auto connect_bytes = [](std::string_view name, std::uint8_t level, std::uint8_t flags, std::vector<std::uint8_t> rest) {
        // The protocol name has a two-byte length whose high byte is fixed at 0, so names have to
        // stay below 256 bytes.
        std::vector<std::uint8_t> body{0, static_cast<std::uint8_t>(name.size())};
        body.insert(body.end(), name.begin(), name.end());
        body.insert(body.end(), {level, flags, 0, 60, 0, 1, 'a'});
        body.insert(body.end(), rest.begin(), rest.end());
        // 0x10 is the first byte of a CONNECT. The Remaining Length is written as a single byte,
        // which holds for bodies up to 127 bytes; the longest one here is 2 + 8 + 7 = 17.
        std::vector<std::uint8_t> packet{0x10, static_cast<std::uint8_t>(body.size())};
        packet.insert(packet.end(), body.begin(), body.end());
        return packet;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool answered;
    };
    // Flags 0x02 ask for a clean session. 0x42 adds the password bit 0x40 without the user name
    // bit 0x80, a combination MQTT 3.1.1 forbids. The last name contains a version number but is
    // no known protocol name, so it counts as malformed and not as an unsupported version.
    const std::vector<Case> cases{
        {"MQTT 3.1", connect_bytes("MQIsdp", 3, 0x02, {}), true},
        {"level 6", connect_bytes("MQTT", 6, 0x02, {}), true},
        {"3.1.1 password without user name", connect_bytes("MQTT", 4, 0x42, {0, 1, 'p'}), false},
        {"protocol name \"MQTT 3.1\"", connect_bytes("MQTT 3.1", 4, 0x02, {}), false},
    };
    RunningBroker broker;
    for (const auto& c : cases) {
        // The client reads in MQTT 3.1.1 form, as that is the form of the only answer expected.
        TestClient client(broker.port(), Version::V311);
        ASSERT_TRUE(client.send_bytes(c.bytes)) << c.what;
        auto answer = client.receive();
        if (c.answered) {
            ASSERT_TRUE(answer && std::holds_alternative<ConnAck>(*answer)) << c.what;
            EXPECT_EQ(std::get<ConnAck>(*answer).code, 0x01) << c.what;
            EXPECT_FALSE(std::get<ConnAck>(*answer).session_present) << c.what;
        } else {
            EXPECT_FALSE(answer) << c.what;
        }
        // The connection ends in both cases; the answer alone makes the difference.
        EXPECT_TRUE(client.closed_within(3000)) << c.what;
    }
}

TEST(BrokerSessions, RefusedQos2NeverEntersTheInboundTable) {
    auto config = RunningBroker::quiet_config();
    config.maximum_qos = 1;
    RunningBroker broker(config);
    TestClient c(broker.port(), Version::V5);
    auto ack = c.connect(make_connect("c", Version::V5));
    ASSERT_TRUE(ack);
    // The limit is announced in the CONNACK. The client goes over it on purpose below.
    EXPECT_EQ(ack->props.first<MaximumQos>(), 1);
    // The client subscribes to its own topic, so it would receive the message itself if the broker
    // routed it.
    ASSERT_TRUE(c.subscribe(1, {filter("t", 1)}));
    ASSERT_TRUE(c.publish(message("t", "x", 2, 7)));
    auto rec = c.receive();
    ASSERT_TRUE(rec && std::holds_alternative<PubRec>(*rec));
    // 0x9B is "QoS not supported". A PUBREC with an error code ends the exchange, so the broker
    // must not remember identifier 7.
    EXPECT_EQ(std::get<PubRec>(*rec).reason, 0x9B);
    ASSERT_TRUE(c.send(PubRel{{7, 0, {}}}));
    auto comp = c.receive();
    ASSERT_TRUE(comp && std::holds_alternative<PubComp>(*comp));
    // 0x92 is "packet identifier not found". This answer to the PUBREL shows from outside that the
    // refused message left no entry.
    EXPECT_EQ(std::get<PubComp>(*comp).reason, 0x92);
    EXPECT_FALSE(c.receive(300)) << "a refused message was routed";
}

TEST(BrokerSessions, DuplicateQos2IsRoutedOnce) {
    RunningBroker broker;
    TestClient c(broker.port(), Version::V5);
    ASSERT_TRUE(c.connect(make_connect("c", Version::V5)));
    ASSERT_TRUE(c.subscribe(1, {filter("t", 0)}));
    // The same identifier twice with no PUBREL between them, so the second is a repeat of the
    // first. It has to be confirmed again but not passed on. The subscription has QoS 0, so the
    // routed copy adds no handshake of its own.
    ASSERT_TRUE(c.publish(message("t", "x", 2, 9)));
    ASSERT_TRUE(c.publish(message("t", "x", 2, 9)));
    // Two PUBRECs and the one routed copy, in whatever order the broker writes them.
    int recs = 0, pubs = 0;
    // Three packets are expected in total, 2 + 1. Any other kind would raise neither counter and
    // so fail one of the checks below.
    for (int i = 0; i < 3; ++i) {
        auto p = c.receive();
        ASSERT_TRUE(p);
        recs += std::holds_alternative<PubRec>(*p);
        pubs += std::holds_alternative<Publish>(*p);
    }
    EXPECT_EQ(recs, 2);
    EXPECT_EQ(pubs, 1);
    EXPECT_FALSE(c.receive(300)) << "the duplicate was routed";
}

TEST(BrokerSessions, Mqtt311ClientKeepsItsOwnKeepAlive) {
    auto config = RunningBroker::quiet_config();
    // Overrides the keep alive a client asks for. Only MQTT 5 has a CONNACK property to announce
    // this, so only such a client can be held to it.
    config.server_keep_alive = 1;
    RunningBroker broker(config);
    TestClient old(broker.port(), Version::V311);
    ASSERT_TRUE(old.connect(make_connect("old", Version::V311)));  // keep alive 60
    TestClient v5(broker.port(), Version::V5);
    auto ack = v5.connect(make_connect("new", Version::V5));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->props.first<ServerKeepAlive>(), 1);
    // The MQTT 5 client was told 1 s and is cut after 1.5 s of silence; the 3.1.1 one was never told.
    EXPECT_TRUE(v5.closed_within(5000));
    ASSERT_TRUE(old.send(PingReq{}));
    auto pong = old.receive();
    ASSERT_TRUE(pong && std::holds_alternative<PingResp>(*pong));
}

TEST(BrokerSessions, WillOnLostConnectionAndNotOnNormalDisconnect) {
    RunningBroker broker;
    TestClient watcher(broker.port(), Version::V5);
    ASSERT_TRUE(watcher.connect(make_connect("watcher", Version::V5)));
    ASSERT_TRUE(watcher.subscribe(1, {filter("will/#", 0)}));
    // The polite client goes first. If its will were published it would normally reach the watcher
    // ahead of the other and fail the topic check; if it came late, the last receive would catch
    // it.
    for (bool polite : {true, false}) {
        TestClient c(broker.port(), Version::V311);
        Connect connect = make_connect(polite ? "polite" : "lost", Version::V311);
        connect.will = Will{polite ? "will/polite" : "will/lost", {'w'}, QoS::AtMostOnce, false, {}};
        ASSERT_TRUE(c.connect(connect));
        // In MQTT 3.1.1 a DISCONNECT makes the broker drop the will. The socket is closed in both
        // rounds, so this packet is the only difference.
        if (polite) {
            ASSERT_TRUE(c.send(Disconnect{}));
        }
        c.close();
    }
    auto will = watcher.receive_publish();
    ASSERT_TRUE(will);
    EXPECT_EQ(will->topic, "will/lost");
    EXPECT_FALSE(watcher.receive(300));
}

// A DISCONNECT may change a session's expiry only when the CONNECT gave it one: setting one on a
// session that began without is a protocol error, answered with DISCONNECT 0x82, and the connection
// ends as a lost one (its will published, its session not kept).
TEST(BrokerSessions, ADisconnectCannotGiveAnExpiryToASessionThatHadNone) {
    RunningBroker broker;
    TestClient watcher(broker.port(), Version::V5);
    ASSERT_TRUE(watcher.connect(make_connect("watcher", Version::V5)));
    ASSERT_TRUE(watcher.subscribe(1, {filter("will/#", 0)}));
    struct Case {
        std::string id;
        std::uint32_t connect_expiry;
        std::uint32_t disconnect_expiry;
        bool refused;  // DISCONNECT 0x82, will published, no session kept
    };
    // In the first case the session starts with expiry 0 and the DISCONNECT asks for 300, which is
    // refused. In the second it goes from 300 to 600, which is allowed, as the session already had
    // one.
    const std::vector<Case> cases{
        {"none-then-some", 0, 300, true},
        {"some-then-more", 300, 600, false},
    };
    for (const auto& c : cases) {
        TestClient client(broker.port(), Version::V5);
        Connect connect = make_connect(c.id, Version::V5);
        // An expiry of zero is expressed by leaving the property out, which MQTT 5 treats as 0.
        if (c.connect_expiry) connect.props.push_back(SessionExpiryInterval{c.connect_expiry});
        connect.will = Will{"will/" + c.id, {'w'}, QoS::AtMostOnce, false, {}};
        ASSERT_TRUE(client.connect(connect));
        Disconnect bye{0x00, {}};
        bye.props.push_back(SessionExpiryInterval{c.disconnect_expiry});
        ASSERT_TRUE(client.send(bye));
        // A refusal is waited for generously, since the receive returns as soon as the answer is
        // there. When silence is expected the full time is spent, so it is kept short.
        auto answer = client.receive(c.refused ? 3000 : 300);
        if (c.refused) {
            ASSERT_TRUE(answer && std::holds_alternative<Disconnect>(*answer)) << c.id;
            EXPECT_EQ(std::get<Disconnect>(*answer).reason, 0x82) << c.id;
            auto will = watcher.receive_publish();
            ASSERT_TRUE(will) << c.id;
            EXPECT_EQ(will->topic, "will/" + c.id);
        } else {
            EXPECT_FALSE(answer) << c.id;
            EXPECT_FALSE(watcher.receive(300)) << c.id << ": a normal disconnection published the will";
        }
        EXPECT_TRUE(client.closed_within(3000)) << c.id;
        // The reconnect must not come while the old connection is still listed. It would then be a
        // takeover, and the session could be present whether or not it was to be kept.
        ASSERT_TRUE(eventually([&] {
            for (const auto& row : broker.core().stats().clients)
                if (row.client_id == c.id) return false;
            return true;
        }));
        TestClient back(broker.port(), Version::V5);
        // Clean start off asks for the old session, so session_present tells whether the broker
        // kept it: yes after the accepted DISCONNECT, no after the refused one.
        Connect resume = make_connect(c.id, Version::V5, /*clean=*/false);
        auto ack = back.connect(resume);
        ASSERT_TRUE(ack) << c.id;
        EXPECT_EQ(ack->session_present, !c.refused) << c.id;
    }
}

// Copies in flight that went out with a Topic Alias, new or known, come back on a resumed session
// with their topic in full and no alias: the new connection knows none of the old one's.
TEST(BrokerSessions, CopiesResentOnAResumedSessionNameTheirTopicInFull) {
    struct Sent {
        const char* topic;
        std::uint8_t qos;
        std::optional<std::uint16_t> alias;  // on the first delivery
        const char* topic_on_wire;
    };
    // Each topic appears twice: the first copy introduces its alias beside the topic, the second
    // has the alias and an empty topic. Resending either form unchanged would fail on a new
    // connection. Both QoS levels are covered.
    const std::vector<Sent> sent{
        {"q/a", 1, 1, "q/a"},
        {"q/a", 1, 1, ""},
        {"q/b", 2, 2, "q/b"},
        {"q/b", 2, 2, ""},
    };
    RunningBroker broker;
    {
        TestClient sub(broker.port(), Version::V5);
        Connect c = persistent_connect("aliased", 300, true);
        // Only the first connection offers aliases. The limit lasts as long as the connection, and
        // the one that resumes the session sets none.
        c.props.push_back(TopicAliasMaximum{4});
        ASSERT_TRUE(sub.connect(c));
        ASSERT_TRUE(sub.subscribe(1, {filter("q/#", 2)}));
        TestClient pub(broker.port(), Version::V5);
        ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
        // The payload is the index in the list, so the checks after the resumption also prove the
        // order.
        for (std::size_t i = 0; i < sent.size(); ++i)
            ASSERT_TRUE(pub.publish(message(sent[i].topic, std::to_string(i), sent[i].qos, static_cast<std::uint16_t>(i + 1))));
        // Read but not acknowledged, so that all four remain in flight when the block ends and the
        // client goes away.
        for (const auto& s : sent) {
            auto first = sub.receive_publish();  // in flight, never acknowledged
            ASSERT_TRUE(first);
            EXPECT_EQ(first->topic, s.topic_on_wire);
            EXPECT_EQ(first->props.first<TopicAlias>(), s.alias);
        }
    }
    TestClient back(broker.port(), Version::V5);
    auto ack = back.connect(persistent_connect("aliased"));
    ASSERT_TRUE(ack && ack->session_present);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        auto again = back.receive_publish();
        ASSERT_TRUE(again) << i;
        // DUP marks these as repeats, while topic and alias differ from what was first sent: the
        // broker has to rebuild the packet and cannot replay the old bytes.
        EXPECT_TRUE(again->dup) << i;
        EXPECT_EQ(again->topic, sent[i].topic) << i;
        EXPECT_FALSE(again->props.first<TopicAlias>()) << i;
        EXPECT_EQ(text(again->payload), std::to_string(i)) << i;
        EXPECT_EQ(static_cast<std::uint8_t>(again->qos), sent[i].qos) << i;
    }
}

TEST(BrokerSessions, OutboundAliasesWithinTheClientsMaximum) {
    RunningBroker broker;
    TestClient sub(broker.port(), Version::V5);
    Connect c = make_connect("sub", Version::V5);
    // Room for two aliases, while three topics are published, so one has to go without.
    c.props.push_back(TopicAliasMaximum{2});
    ASSERT_TRUE(sub.connect(c));
    ASSERT_TRUE(sub.subscribe(1, {filter("#", 0)}));
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    for (const char* t : {"A", "B", "A", "C"}) ASSERT_TRUE(pub.publish(message(t, "x")));
    std::vector<std::pair<std::string, std::optional<std::uint16_t>>> seen;
    for (int i = 0; i < 4; ++i) {
        auto p = sub.receive_publish();
        ASSERT_TRUE(p);
        seen.emplace_back(p->topic, p->props.first<TopicAlias>());
    }
    using Row = std::pair<std::string, std::optional<std::uint16_t>>;
    // "A" and "B" take aliases 1 and 2 as they first appear. The second "A" needs only its alias.
    // "C" finds both taken and goes out with its full topic and none: an alias in use is not
    // reassigned here.
    EXPECT_EQ(seen, (std::vector<Row>{{"A", 1}, {"B", 2}, {"", 1}, {"C", std::nullopt}}));
}

}  // namespace
}  // namespace broker_test
