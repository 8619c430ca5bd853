// What a session does with the packets a scripted broker sends once it is up: topic aliases,
// QoS 2 duplicates, the Receive Maximum with held acknowledgements, the answers to this client's own
// publishes and subscriptions, and the violations that close the connection.
#include "session_rig.hpp"

#include <mqtt_engine/session_command.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace session_test;
using namespace mqtt_core;

Publish publish(std::string topic, std::string payload, QoS qos = QoS::AtMostOnce, std::uint16_t pid = 0) {
    Publish p;
    p.topic = std::move(topic);
    p.qos = qos;
    p.pid = pid;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

Publish aliased(std::string topic, std::uint16_t alias, std::string payload) {
    Publish p = publish(std::move(topic), std::move(payload));
    p.props.push_back(TopicAlias{alias});
    return p;
}


std::uint64_t topic_count(const ConnState& c, const std::string& topic) {
    auto found = c.topics.find(topic);
    return found == c.topics.end() ? 0 : found->second.count;
}

bool reconnecting(const ConnState& c) { return std::holds_alternative<SessionStatus::Reconnecting>(c.status.value); }

// Publishes on "x" as the user would, as request `id`; the Packet Identifier the broker saw.
std::uint16_t publish_own(SessionRig& rig, std::uint64_t id, QoS qos) {
    Outgoing out;
    out.topic = "x";
    out.qos = qos;
    rig.command(SessionCommand{SessionCommand::Publish{id, out}});
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 1; }, "the PUBLISH");
    return rig.peer.all<Publish>().front().pid;
}

struct ViolationCase {
    const char* name;
    std::optional<std::uint16_t> alias_maximum;
    std::vector<Publish> stream;
    std::string text;
    std::uint8_t code;
};

const ViolationCase violation_cases[] = {
    {"alias_used_before_set", 5, {aliased("", 3, "x")}, "the broker used Topic Alias 3 before setting it", 0x94},
    {"alias_above_maximum", 5, {aliased("a/b", 6, "x")}, "Topic Alias 6 is above this client's Topic Alias Maximum of 5", 0x94},
    {"alias_without_maximum", std::nullopt, {aliased("a/b", 1, "x")},
     "Topic Alias 1 is above this client's Topic Alias Maximum of 0", 0x94},
    {"one_over_receive_maximum", 0,
     {publish("q/1", "1", QoS::AtLeastOnce, 1), publish("q/0", "0"), publish("q/2", "2", QoS::ExactlyOnce, 2),
      publish("q/3", "3", QoS::AtLeastOnce, 3)},
     "the broker sent more than this client's Receive Maximum of 2 unacknowledged messages", 0x93},
};

class Violations : public testing::TestWithParam<ViolationCase> {};

// The session answers with DISCONNECT and the violation's reason code, ends the connection with the
// violation's text and, since it had been up, waits to reconnect.
TEST_P(Violations, CloseTheConnectionWithTheReasonCode) {
    const auto& c = GetParam();
    SessionRig rig(Version::V5, [&](SessionSettings& s) {
        s.topic_alias_maximum = c.alias_maximum;
        s.receive_maximum = 2;
    });
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::HoldAcks{true}});
    rig.settle();
    for (const auto& p : c.stream) rig.peer.send(p);
    rig.run_until([&] { return rig.peer.client_gone; }, "the client closes the connection");
    const auto disconnects = rig.peer.all<Disconnect>();
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects.front().reason, c.code);
    rig.run_until([&] { return reconnecting(rig.state()); }, "the session waits to reconnect");
    ASSERT_TRUE(rig.state().last_failure);
    EXPECT_EQ(rig.state().last_failure->text, c.text);
    EXPECT_EQ(rig.state().last_failure->kind, FailureKind::ProtocolError);
    EXPECT_TRUE(rig.peer.all<PubAck>().empty()) << "held acknowledgements stay held";
}

INSTANTIATE_TEST_SUITE_P(Streams, Violations, testing::ValuesIn(violation_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InboundAliases, AnAliasSetWithItsTopicNamesItLater) {
    SessionRig rig(Version::V5, [](SessionSettings& s) { s.topic_alias_maximum = 5; });
    rig.bring_up();
    rig.peer.send(aliased("a/b", 3, "1"));
    rig.peer.send(aliased("", 3, "2"));
    rig.run_until([&] { return topic_count(rig.state(), "a/b") == 2; }, "both messages on a/b");
    const auto rows = rig.rows();
    ASSERT_GE(rows.size(), 2u);
    const auto& last = rows.back();
    EXPECT_EQ(last.topic, "a/b");
    EXPECT_TRUE(last.alias_topic) << "the row says its topic came from an alias";
    EXPECT_FALSE(rows[rows.size() - 2].alias_topic);
    EXPECT_TRUE(rig.up());
}

TEST(InboundQos2, ASecondPublishBeforeItsPubrelIsADuplicate) {
    SessionRig rig;
    rig.bring_up();
    rig.peer.send(publish("t", "a", QoS::ExactlyOnce, 7));
    rig.peer.send(publish("t", "a", QoS::ExactlyOnce, 7));
    rig.run_until([&] { return rig.peer.all<PubRec>().size() == 2; }, "two PUBRECs");
    EXPECT_EQ(topic_count(rig.state(), "t"), 1u) << "the duplicate is not delivered again";
    const auto rows = rig.rows();
    const auto inbound = std::find_if(rows.rbegin(), rows.rend(), [](const PacketRecord& r) { return !r.outbound; });
    ASSERT_NE(inbound, rows.rend());
    EXPECT_EQ(inbound->summary, "duplicate of 7 · not delivered again");
    EXPECT_EQ(rig.state().inbound_in_flight, 1u);

    rig.peer.send(PubRel{{7, 0, {}}});
    rig.peer.send(PubRel{{9, 0, {}}});  // nothing waits for 9
    rig.run_until([&] { return rig.peer.all<PubComp>().size() == 2; }, "two PUBCOMPs");
    EXPECT_EQ(rig.peer.all<PubComp>()[0].reason, 0);
    EXPECT_EQ(rig.peer.all<PubComp>()[1].reason, 0x92) << "Packet Identifier not found";
    EXPECT_EQ(rig.state().inbound_in_flight, 0u);

    rig.peer.send(publish("t", "b", QoS::ExactlyOnce, 7));
    rig.run_until([&] { return topic_count(rig.state(), "t") == 2; }, "identifier 7 is a new message after its PUBREL");
}

TEST(InboundQos1, ARepeatedIdentifierIsDeliveredAgain) {
    SessionRig rig;
    rig.bring_up();
    Publish again = publish("t", "a", QoS::AtLeastOnce, 4);
    rig.peer.send(again);
    again.dup = true;
    rig.peer.send(again);
    rig.run_until([&] { return rig.peer.all<PubAck>().size() == 2; }, "two PUBACKs");
    EXPECT_EQ(topic_count(rig.state(), "t"), 2u);
}

TEST(HeldAcks, ReleasedInArrivalOrderEachAnsweringItsRow) {
    SessionRig rig(Version::V5, [](SessionSettings& s) { s.receive_maximum = 4; });
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::HoldAcks{true}});
    rig.settle();
    rig.peer.send(publish("a", "1", QoS::AtLeastOnce, 11));
    rig.peer.send(publish("b", "2", QoS::ExactlyOnce, 12));
    rig.peer.send(publish("c", "3", QoS::AtLeastOnce, 13));
    rig.run_until([&] { return rig.state().inbound_in_flight == 3; }, "three messages wait for their answers");
    EXPECT_TRUE(rig.state().hold_acks);
    EXPECT_TRUE(rig.peer.all<PubAck>().empty());
    EXPECT_TRUE(rig.peer.all<PubRec>().empty());

    rig.command(SessionCommand{SessionCommand::HoldAcks{false}});
    rig.run_until([&] { return rig.peer.all<PubAck>().size() == 2 && rig.peer.all<PubRec>().size() == 1; },
                  "the held answers go out");
    std::vector<std::uint16_t> order;
    for (const auto& p : rig.peer.received) {
        if (const auto* a = std::get_if<PubAck>(&p)) order.push_back(a->pid);
        if (const auto* a = std::get_if<PubRec>(&p)) order.push_back(a->pid);
    }
    EXPECT_EQ(order, (std::vector<std::uint16_t>{11, 12, 13}));
    EXPECT_EQ(rig.state().inbound_in_flight, 1u) << "the QoS 2 message waits for its PUBREL";
    for (const auto& row : rig.rows())
        if (row.outbound && (row.packet_type == 4 || row.packet_type == 5)) {
            ASSERT_TRUE(row.link);
            const auto rows = rig.rows();
            const auto answered = std::ranges::find(rows, *row.link, &PacketRecord::seq);
            ASSERT_NE(answered, rows.end());
            EXPECT_EQ(answered->packet_id, row.packet_id) << "each answer points at the PUBLISH it answers";
        }
}

TEST(OwnPublishes, PubrecWithAFailureCodeEndsTheExchange) {
    SessionRig rig;
    rig.bring_up();
    const std::uint16_t pid = publish_own(rig, 21, QoS::ExactlyOnce);
    rig.peer.send(PubRec{{pid, 0x80, {}}});
    rig.peer.send(PubRec{{999, 0, {}}});  // answers nothing this client sent
    rig.run_until([&] { return rig.peer.all<PubRel>().size() == 1; }, "a PUBREL for the unknown identifier only");
    EXPECT_EQ(rig.peer.all<PubRel>().front().pid, 999);
    EXPECT_EQ(rig.peer.all<PubRel>().front().reason, 0x92);
    const auto c = rig.state();
    const auto* request = c.find_request(21);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->status, (std::variant<RequestStage, std::string>(RequestStage::Refused)));
    EXPECT_EQ(request->ack_code, 0x80);
    EXPECT_EQ(c.in_flight, 0u);
}

// The PUBREC and the PUBCOMP each keep their own code: a PUBCOMP "Packet Identifier not found" after a
// PUBREC "No matching subscribers" must not be read as the PUBREC's code, nor hidden behind it.
TEST(OwnPublishes, QoS2KeepsThePubrecAndThePubcompCodesApart) {
    SessionRig rig;
    rig.bring_up();
    const std::uint16_t pid = publish_own(rig, 23, QoS::ExactlyOnce);
    rig.peer.send(PubRec{{pid, 0x10, {}}});
    rig.run_until([&] { return rig.peer.all<PubRel>().size() == 1; }, "the PUBREL");
    rig.peer.send(PubComp{{pid, 0x92, {}}});
    rig.run_until([&] { return rig.state().in_flight == 0; }, "the PUBCOMP");
    const auto c = rig.state();  // the request points into this copy
    const auto* request = c.find_request(23);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ack_code, 0x10);
    EXPECT_EQ(request->complete_code, 0x92);
    EXPECT_EQ(request->status, (std::variant<RequestStage, std::string>(RequestStage::Refused)));
}

TEST(OwnPublishes, QoS1IsAcknowledgedWithItsRoundTrip) {
    SessionRig rig;
    rig.bring_up();
    const std::uint16_t pid = publish_own(rig, 22, QoS::AtLeastOnce);
    rig.clock->advance(std::chrono::milliseconds(35));
    rig.peer.send(PubAck{{pid, 0x10, {}}});
    rig.run_until([&] { return rig.state().in_flight == 0; }, "the PUBACK");
    const auto c = rig.state();  // the request points into this copy
    const auto* request = c.find_request(22);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->status, (std::variant<RequestStage, std::string>(RequestStage::Acknowledged)));
    EXPECT_EQ(request->ack_code, 0x10);
    EXPECT_EQ(request->round_trip_ms, 35u);
    EXPECT_EQ(rig.rows().back().topic, "x") << "the PUBACK's row shows the topic it completes";
}

TEST(Subscriptions, AGrantBelowTheAskedQosSaysSo) {
    SessionRig rig;
    rig.bring_up();
    SubRequest sub{std::nullopt, "s/#", SubOptions{QoS::ExactlyOnce, false, false, 0}};
    rig.command(SessionCommand{SessionCommand::Subscribe{sub}});
    rig.run_until([&] { return rig.peer.all<Subscribe>().size() == 1; }, "the SUBSCRIBE");
    rig.peer.send(SubAck{rig.peer.all<Subscribe>().front().pid, {}, {1}});
    rig.run_until([&] { return rig.state().subscriptions.front().state == SubscriptionItem::granted; }, "the SUBACK");
    EXPECT_EQ(rig.state().subscriptions.front().code, 1);
    EXPECT_TRUE(rig.rows().back().summary.ends_with(" (asked 2)")) << rig.rows().back().summary;
    EXPECT_EQ(rig.rows().back().topic, "s/#");

    rig.command(SessionCommand{SessionCommand::Unsubscribe{"s/#"}});
    rig.run_until([&] { return rig.peer.all<Unsubscribe>().size() == 1; }, "the UNSUBSCRIBE");
    EXPECT_EQ(rig.state().subscriptions.size(), 1u) << "listed until its UNSUBACK";
    rig.peer.send(UnsubAck{rig.peer.all<Unsubscribe>().front().pid, {}, {0}});
    rig.run_until([&] { return rig.state().subscriptions.empty(); }, "the UNSUBACK");
}

// The UNSUBACK's code for a granted "s/#"; a refusal leaves the subscription with the broker.
struct UnsubackCase {
    const char* name;
    std::uint8_t code;
    bool still_listed;
};

const UnsubackCase unsuback_cases[] = {
    {"success", 0x00, false},
    {"no_subscription_existed", 0x11, false},
    {"unspecified_error", 0x80, true},
    {"implementation_specific_error", 0x83, true},
    {"not_authorized", 0x87, true},
    {"topic_filter_invalid", 0x8F, true},
};

void PrintTo(const UnsubackCase& c, std::ostream* out) { *out << c.name; }

class Unsubacks : public testing::TestWithParam<UnsubackCase> {};

TEST_P(Unsubacks, ARefusalKeepsTheSubscriptionAndIsNotAskedAgain) {
    const auto& c = GetParam();
    SessionRig rig(Version::V5, [](SessionSettings& s) {
        s.clean_start = false;
        s.session_expiry_s = 600;
    });
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::Subscribe{SubRequest{std::nullopt, "s/#", {}}}});
    rig.run_until([&] { return rig.peer.all<Subscribe>().size() == 1; }, "the SUBSCRIBE");
    rig.peer.send(SubAck{rig.peer.all<Subscribe>().front().pid, {}, {0}});
    rig.run_until([&] { return rig.state().subscriptions.front().state == SubscriptionItem::granted; }, "the SUBACK");

    rig.command(SessionCommand{SessionCommand::Unsubscribe{"s/#"}});
    rig.run_until([&] { return rig.peer.all<Unsubscribe>().size() == 1; }, "the UNSUBSCRIBE");
    rig.peer.send(UnsubAck{rig.peer.all<Unsubscribe>().front().pid, {}, {c.code}});
    rig.run_until([&] { return rig.rows().back().packet_type == mqtt_core::packet_type(UnsubAck{}); }, "the UNSUBACK");
    const auto listed = rig.state().subscriptions;
    ASSERT_EQ(listed.size(), c.still_listed ? 1u : 0u);
    if (c.still_listed) {
        EXPECT_EQ(listed.front().filter, "s/#");
        EXPECT_EQ(listed.front().state, SubscriptionItem::granted) << "the broker still delivers on it";
    }

    rig.peer.connack = encode(ConnAck{true, 0, {}});
    rig.peer.drop();
    rig.run_until([&] { return reconnecting(rig.state()); }, "the pause");
    rig.clock->advance(std::chrono::seconds(1));
    rig.run_until([&] { return rig.peer.connections == 2 && rig.up(); }, "the resumed session");
    EXPECT_EQ(rig.peer.all<Unsubscribe>().size(), 1u) << "an answered UNSUBSCRIBE is not sent again";
    EXPECT_EQ(rig.state().subscriptions.size(), listed.size());
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, Unsubacks, testing::ValuesIn(unsuback_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokerEndCase {
    const char* name;
    std::vector<std::uint8_t> bytes;  // what the broker sends
    std::string text;
    std::optional<std::uint8_t> answer;  // the client's DISCONNECT reason, when it sends one
    bool final;
};

std::vector<std::uint8_t> disconnect(std::uint8_t code) { return encode(Disconnect{code, {}}); }

const BrokerEndCase broker_end_cases[] = {
    {"session_taken_over", disconnect(0x8E), "the broker sent DISCONNECT 0x8E Session taken over", std::nullopt, true},
    {"server_shutting_down", disconnect(0x8B), "the broker sent DISCONNECT 0x8B Server shutting down", std::nullopt, false},
    {"empty_topic_without_alias", hvx_test::bytes("30 03 00 00 00"), "", 0x82, false},
    {"auth", encode(Auth{{0x18, {}}}),
     "the broker started enhanced authentication (AUTH), which this client does not support", 0x82, false},
    {"five_length_bytes", hvx_test::bytes("30 ff ff ff ff 01"), "Remaining Length has more than 4 bytes (Malformed Packet)",
     0x81, false},
    {"above_maximum_packet_size", encode(publish("big", std::string(200, 'x'))),
     "the broker sent a packet of 209 bytes, above this client's Maximum Packet Size of 100", 0x95, false},
};

class BrokerEnds : public testing::TestWithParam<BrokerEndCase> {};

TEST_P(BrokerEnds, TheConnectionEndsAsTheCaseSays) {
    const auto& c = GetParam();
    SessionRig rig(Version::V5, [](SessionSettings& s) { s.maximum_packet_size = 100; });
    rig.bring_up();
    rig.peer.send_bytes(c.bytes);
    rig.run_until([&] { return !rig.up(); }, "the connection ends");
    rig.run_until([&] { return rig.peer.client_gone; }, "the client lets go of the stream");
    const auto state = rig.state();
    ASSERT_TRUE(state.last_failure);
    if (!c.text.empty()) EXPECT_EQ(state.last_failure->text, c.text);
    else EXPECT_TRUE(state.last_failure->text.starts_with("the broker sent a bad packet: ")) << state.last_failure->text;
    const auto answers = rig.peer.all<Disconnect>();
    if (c.answer) {
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.front().reason, *c.answer);
    } else {
        EXPECT_TRUE(answers.empty()) << "a broker's DISCONNECT is not answered";
    }
    EXPECT_EQ(std::holds_alternative<SessionStatus::Failed>(state.status.value), c.final);
    EXPECT_EQ(reconnecting(state), !c.final);
}

INSTANTIATE_TEST_SUITE_P(Packets, BrokerEnds, testing::ValuesIn(broker_end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Version311, AViolationShutsTheStreamWithoutADisconnect) {
    SessionRig rig(Version::V311, [](SessionSettings& s) { s.maximum_packet_size = 100; });
    rig.bring_up();
    rig.peer.send(publish("big", std::string(200, 'x')));
    rig.run_until([&] { return rig.peer.client_gone; }, "the client closes the stream");
    EXPECT_TRUE(rig.peer.all<Disconnect>().empty());
    ASSERT_TRUE(rig.state().last_failure);
    EXPECT_TRUE(rig.state().last_failure->text.starts_with("the broker sent a packet of 208 bytes"));
}

TEST(Version311, ReceiveMaximumThatWasNeverAnnouncedIsNotEnforced) {
    SessionRig rig(Version::V311, [](SessionSettings& s) { s.receive_maximum = 1; });
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::HoldAcks{true}});
    rig.settle();
    for (std::uint16_t pid = 1; pid <= 3; ++pid) rig.peer.send(publish("t", "v", QoS::AtLeastOnce, pid));
    rig.run_until([&] { return rig.state().inbound_in_flight == 3; }, "three held messages");
    EXPECT_TRUE(rig.up()) << "a 3.1.1 CONNECT carries no Receive Maximum, so the broker was held to none";
}

}  // namespace
