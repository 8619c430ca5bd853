// The session task over time, with a clock the test moves by hand: the keep-alive deadline, the
// reconnect schedule and the commands taken while it waits, leaving on request, and the Sparkplug
// host's STATE messages.
#include "session_rig.hpp"

#include <mqtt_engine/session_command.hpp>
#include <mqtt_engine/session_loop.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace session_test;
using namespace mqtt_core;
using namespace std::chrono_literals;


std::size_t pings(const SessionRig& rig) { return rig.peer.all<PingReq>().size(); }

std::string payload_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(KeepAlive, AnIdleSessionPingsAfterItsKeepAliveAndWaitsOneMore) {
    SessionRig rig;
    rig.bring_up();
    rig.clock->advance(59s);
    rig.settle();
    EXPECT_EQ(pings(rig), 0u) << "59 s after the last write";
    rig.clock->advance(1s);
    rig.run_until([&] { return pings(rig) == 1; }, "a PINGREQ 60 s after the CONNECT");
    rig.peer.send(PingResp{});
    rig.run_until([&] { return !rig.session().ping_sent_at; }, "the PINGRESP");
    EXPECT_EQ(rig.rows().back().summary, "round trip 0 ms");
    EXPECT_EQ(rig.state().round_trips.size(), 1u);

    rig.clock->advance(60s);
    rig.run_until([&] { return pings(rig) == 2; }, "the next PINGREQ");
    rig.clock->advance(59s);
    rig.settle();
    EXPECT_TRUE(rig.up()) << "the broker still has time to answer";
    rig.clock->advance(1s);
    rig.run_until([&] { return !rig.up(); }, "the keep-alive time-out");
    ASSERT_TRUE(rig.state().last_failure);
    EXPECT_EQ(rig.state().last_failure->text, "Keep Alive timeout: no PINGRESP in 60 s");
    EXPECT_EQ(rig.state().last_failure->kind, FailureKind::Timeout);
}

TEST(KeepAlive, EveryWriteMovesTheDeadline) {
    SessionRig rig;
    rig.bring_up();
    for (int i = 0; i < 8; ++i) {
        rig.clock->advance(10s);
        Outgoing out;
        out.topic = "tick";
        rig.command(SessionCommand{SessionCommand::Publish{std::nullopt, out}});
        rig.run_until([&] { return rig.peer.all<Publish>().size() == static_cast<std::size_t>(i + 1); }, "the publish");
    }
    EXPECT_EQ(pings(rig), 0u) << "a session that writes every 10 s never pings";
}

TEST(KeepAlive, TheBrokersServerKeepAliveReplacesTheRequestedOne) {
    SessionRig rig;
    ConnAck accepted;
    accepted.props.push_back(ServerKeepAlive{30});
    rig.peer.connack = encode(accepted);
    rig.bring_up();
    rig.clock->advance(29s);
    rig.settle();
    EXPECT_EQ(pings(rig), 0u);
    rig.clock->advance(1s);
    rig.run_until([&] { return pings(rig) == 1; }, "a PINGREQ after the broker's 30 s");
}

// Brings the session up, has the broker stop taking bytes and sends request `id`: a QoS 0 publish far
// larger than the sockets on both sides buffer, so its write stays under way.
void publish_into_a_stalled_broker(SessionRig& rig, std::uint64_t id) {
    rig.bring_up();
    rig.peer.stop_reading();
    Outgoing large;
    large.topic = "bulk/blob";
    large.payload.assign(8 * 1024 * 1024, 0x5A);
    rig.command(SessionCommand{SessionCommand::Publish{id, large}});
    rig.run_until([&] { return rig.state().find_request(id) != nullptr; }, "the request is taken");
}

// A broker that stops taking bytes without a reset leaves a large write waiting: the session gives
// it up when an idle one would have, one keep-alive period after the PINGREQ it could not send.
TEST(KeepAlive, AWriteTheBrokerNeverTakesEndsWhenAPingWouldHaveGoneUnanswered) {
    SessionRig rig;
    publish_into_a_stalled_broker(rig, 3);
    rig.clock->advance(119s);
    rig.settle();
    EXPECT_TRUE(rig.up()) << "119 s after the last whole write";
    rig.clock->advance(1s);
    rig.run_until([&] { return std::holds_alternative<SessionStatus::Reconnecting>(rig.state().status.value); }, "the pause");
    ASSERT_TRUE(rig.state().last_failure);
    EXPECT_EQ(rig.state().last_failure->text, "Keep Alive timeout: no PINGRESP in 60 s");
    EXPECT_EQ(rig.state().find_request(3)->status,
              (std::variant<RequestStage, std::string>(std::string("the connection failed before the broker acknowledged it"))));
}

TEST(KeepAlive, ZeroPingsAfterAnHourOfSilence) {
    SessionRig rig(Version::V5, [](SessionSettings& s) { s.keep_alive_s = 0; });
    rig.bring_up();
    rig.clock->advance(3599s);
    rig.settle();
    EXPECT_EQ(pings(rig), 0u);
    rig.clock->advance(1s);
    rig.run_until([&] { return pings(rig) == 1; }, "a PINGREQ after an hour");
    rig.clock->advance(3600s);
    rig.run_until([&] { return !rig.up(); }, "the time-out an hour later");
    EXPECT_EQ(rig.state().last_failure->text, "Keep Alive timeout: no PINGRESP in 0 s");
}

TEST(Reconnect, PausesDoubleUpToThirtySecondsAndTheCountCarriesOn) {
    SessionRig rig;
    rig.session().settings.initial_subs = {SubRequest{std::nullopt, "plant/#", {}}};
    rig.bring_up();
    rig.run_until([&] { return rig.peer.all<Subscribe>().size() == 1; }, "the first SUBSCRIBE");

    struct Step {
        std::uint32_t attempt;
        std::uint64_t pause_ms;
    };
    auto expect_pause = [&](Step step) {
        rig.run_until(
            [&] {
                const auto status = rig.state().status;
                const auto* r = std::get_if<SessionStatus::Reconnecting>(&status.value);
                return r && r->attempt == step.attempt;
            },
            "the next pause");
        const auto c = rig.state();
        const auto& r = std::get<SessionStatus::Reconnecting>(c.status.value);
        EXPECT_EQ(r.until_ms, static_cast<std::uint64_t>(rig.clock->unix_ms()) + step.pause_ms) << "attempt " << step.attempt;
        ASSERT_TRUE(c.last_failure);
        EXPECT_FALSE(c.last_failure->final);
        const int before = rig.peer.connections;
        rig.clock->advance(std::chrono::milliseconds(step.pause_ms - 1));
        rig.settle();
        EXPECT_EQ(rig.peer.connections, before) << "no attempt before the pause is over";
        rig.clock->advance(1ms);
        rig.run_until([&] { return rig.peer.connections == before + 1; }, "the attempt after the pause");
    };

    rig.peer.drop();
    rig.peer.refuse_sessions = true;
    expect_pause({1, 1'000});
    rig.peer.refuse_sessions = false;
    expect_pause({2, 2'000});
    rig.run_until([&] { return rig.up(); }, "the session is up again");
    EXPECT_EQ(rig.state().reconnects, 1u);
    rig.run_until([&] { return rig.peer.all<Subscribe>().size() == 2; }, "the subscription sent again");

    rig.peer.drop();
    rig.peer.refuse_sessions = true;
    for (Step step : {Step{3, 4'000}, Step{4, 8'000}, Step{5, 16'000}, Step{6, 30'000}, Step{7, 30'000}}) expect_pause(step);
}

TEST(Reconnect, AFirstConnectionThatFailsIsNotTriedAgain) {
    SessionRig rig;
    rig.peer.refuse_sessions = true;
    rig.start();
    rig.run_until([&] { return rig.ended; }, "the task ends");
    const auto c = rig.state();
    EXPECT_TRUE(std::holds_alternative<SessionStatus::Failed>(c.status.value));
    ASSERT_TRUE(c.last_failure);
    EXPECT_EQ(c.last_failure->text, "the broker closed the connection");
    EXPECT_EQ(rig.peer.connections, 1);
}

TEST(Reconnect, AnEmptyClientIdResumesWithTheIdTheBrokerAssigned) {
    SessionRig rig(Version::V5, [](SessionSettings& s) {
        s.client_id.clear();
        s.clean_start = false;
        s.session_expiry_s = 600;
    });
    ConnAck assigning;
    assigning.props.push_back(AssignedClientIdentifier{"auto-1"});
    rig.peer.connack = encode(assigning);
    rig.bring_up();
    EXPECT_EQ(rig.peer.all<Connect>().front().client_id, "") << "the first CONNECT asks the broker for an id";

    rig.peer.connack = encode(ConnAck{true, 0, {}});
    rig.peer.drop();
    rig.run_until([&] { return std::holds_alternative<SessionStatus::Reconnecting>(rig.state().status.value); }, "the pause");
    rig.clock->advance(1s);
    rig.run_until([&] { return rig.peer.connections == 2 && rig.up(); }, "the second connection");
    const auto connects = rig.peer.all<Connect>();
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects.back().client_id, "auto-1");
    EXPECT_FALSE(connects.back().clean_start);
    ASSERT_TRUE(rig.state().negotiated);
    EXPECT_EQ(rig.state().negotiated->client_id, "auto-1");
}

TEST(Reconnect, CommandsDuringAPauseAreTakenAtOnce) {
    SessionRig rig;
    rig.bring_up();
    Outgoing kept;
    kept.topic = "held/qos1";
    kept.qos = QoS::AtLeastOnce;
    rig.command(SessionCommand{SessionCommand::Publish{4, kept}});
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 1; }, "the unanswered QoS 1 publish");
    rig.peer.drop();
    rig.peer.refuse_sessions = true;
    rig.run_until([&] { return std::holds_alternative<SessionStatus::Reconnecting>(rig.state().status.value); }, "the pause");

    rig.command(SessionCommand{SessionCommand::Subscribe{SubRequest{std::nullopt, "late/#", {}}}});
    Outgoing refused;
    refused.topic = "now";
    rig.command(SessionCommand{SessionCommand::Publish{5, refused}});
    rig.command(SessionCommand{SessionCommand::Rebirth{6, "G", "edge-1"}});
    rig.command(SessionCommand{SessionCommand::HoldAcks{true}});
    rig.run_until([&] { return rig.state().hold_acks; }, "the commands are taken during the pause");
    auto c = rig.state();
    ASSERT_EQ(c.subscriptions.size(), 1u);
    EXPECT_EQ(c.subscriptions[0].filter, "late/#");
    EXPECT_EQ(c.subscriptions[0].state, SubscriptionItem::not_sent);
    EXPECT_EQ(c.subscriptions[0].id, 1u);
    const std::variant<RequestStage, std::string> not_sent = std::string("not connected: nothing was sent");
    ASSERT_TRUE(c.find_request(5));
    EXPECT_EQ(c.find_request(5)->status, not_sent);
    ASSERT_TRUE(c.find_request(6));
    EXPECT_EQ(c.find_request(6)->status, not_sent);
    EXPECT_EQ(c.find_request(6)->topic, "NCMD edge-1");

    rig.command(SessionCommand{SessionCommand::Disconnect{false}});
    rig.run_until([&] { return rig.ended; }, "the task ends");
    c = rig.state();
    EXPECT_TRUE(std::holds_alternative<SessionStatus::Disconnected>(c.status.value));
    ASSERT_TRUE(c.find_request(4));
    EXPECT_EQ(c.find_request(4)->status,
              (std::variant<RequestStage, std::string>(std::string("disconnected before the broker acknowledged it"))));
}

// An unsubscribe that no UNSUBACK had confirmed when the connection dropped, asked while the session
// was up or while it waited to reconnect. A broker that resumes the session still holds the
// subscription and is asked again, before any SUBSCRIBE; one that starts a new session is never
// sent the filter again. Each case subscribes "plant/#" and "other/#" first, unsubscribes from
// "plant/#" and subscribes to one more filter during the pause.
struct UnsubscribeCase {
    const char* name;
    bool while_down;       // asked during the pause, not before the connection dropped
    bool granted;          // the SUBACKs came before the unsubscribe
    bool session_present;  // the reconnect's CONNACK
    const char* subscribed_in_pause;
    std::vector<std::string> sent;    // the new connection's SUBSCRIBEs and UNSUBSCRIBEs, in order
    std::vector<std::string> listed;  // the subscriptions once every UNSUBSCRIBE is answered
};

const UnsubscribeCase unsubscribe_cases[] = {
    {"sent_then_new_session", false, true, false, "late/#", {"SUBSCRIBE other/#", "SUBSCRIBE late/#"}, {"other/#", "late/#"}},
    {"sent_then_resumed", false, true, true, "late/#", {"UNSUBSCRIBE plant/#", "SUBSCRIBE late/#"}, {"other/#", "late/#"}},
    {"sent_before_its_suback_then_resumed", false, false, true, "late/#",
     {"UNSUBSCRIBE plant/#", "SUBSCRIBE other/#", "SUBSCRIBE late/#"}, {"other/#", "late/#"}},
    {"asked_while_down_then_new_session", true, true, false, "late/#", {"SUBSCRIBE other/#", "SUBSCRIBE late/#"},
     {"other/#", "late/#"}},
    {"asked_while_down_then_resumed", true, true, true, "late/#", {"UNSUBSCRIBE plant/#", "SUBSCRIBE late/#"},
     {"other/#", "late/#"}},
    {"sent_then_subscribed_again_then_new_session", false, true, false, "plant/#",
     {"SUBSCRIBE plant/#", "SUBSCRIBE other/#"}, {"plant/#", "other/#"}},
};

void PrintTo(const UnsubscribeCase& c, std::ostream* out) { *out << c.name; }

// The client's SUBSCRIBEs and UNSUBSCRIBEs from the `from`th packet on, as "SUBSCRIBE a/#".
std::vector<std::string> subscription_packets(const ScriptedPeer& peer, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < peer.received.size(); ++i) {
        if (const auto* s = std::get_if<Subscribe>(&peer.received[i])) out.push_back("SUBSCRIBE " + s->filters.front().filter);
        if (const auto* u = std::get_if<Unsubscribe>(&peer.received[i])) out.push_back("UNSUBSCRIBE " + u->filters.front());
    }
    return out;
}

std::vector<std::string> listed_filters(const ConnState& c) {
    std::vector<std::string> out;
    for (const auto& item : c.subscriptions) out.push_back(item.filter);
    return out;
}

bool awaits_subscribe(const ConnState& c, std::string_view filter) {
    return std::ranges::any_of(c.subscriptions, [&](const SubscriptionItem& item) {
        return item.filter == filter && item.state == SubscriptionItem::not_sent;
    });
}

class UnconfirmedUnsubscribe : public testing::TestWithParam<UnsubscribeCase> {};

TEST_P(UnconfirmedUnsubscribe, OutlivesTheReconnect) {
    const auto& c = GetParam();
    SessionRig rig(Version::V5, [&](SessionSettings& s) {
        s.clean_start = !c.session_present;
        if (c.session_present) s.session_expiry_s = 600;
    });
    rig.session().settings.initial_subs = {SubRequest{std::nullopt, "plant/#", {}}, SubRequest{std::nullopt, "other/#", {}}};
    rig.bring_up();
    rig.run_until([&] { return rig.peer.all<Subscribe>().size() == 2; }, "the SUBSCRIBEs");
    if (c.granted) {
        for (const auto& sub : rig.peer.all<Subscribe>()) rig.peer.send(SubAck{sub.pid, {}, {0}});
        rig.run_until([&] { return rig.state().subscriptions.back().state == SubscriptionItem::granted; }, "the SUBACKs");
    }
    const SessionCommand unsubscribe{SessionCommand::Unsubscribe{"plant/#"}};
    if (!c.while_down) {
        rig.command(unsubscribe);
        rig.run_until([&] { return rig.peer.all<Unsubscribe>().size() == 1; }, "the UNSUBSCRIBE");
    }
    rig.peer.drop();
    rig.run_until([&] { return std::holds_alternative<SessionStatus::Reconnecting>(rig.state().status.value); }, "the pause");
    if (c.while_down) rig.command(unsubscribe);
    rig.command(SessionCommand{SessionCommand::Subscribe{SubRequest{std::nullopt, c.subscribed_in_pause, {}}}});
    rig.run_until([&] { return awaits_subscribe(rig.state(), c.subscribed_in_pause); }, "the commands of the pause");

    rig.peer.connack = encode(ConnAck{c.session_present, 0, {}});
    const std::size_t second = rig.peer.received.size();
    rig.clock->advance(1s);
    rig.run_until([&] { return subscription_packets(rig.peer, second).size() >= c.sent.size(); }, "the new connection's packets");
    ASSERT_EQ(subscription_packets(rig.peer, second), c.sent);
    if (c.sent.front().starts_with("UNSUBSCRIBE")) {
        if (!c.while_down) {
            EXPECT_EQ(listed_filters(rig.state()).front(), "plant/#") << "listed until its UNSUBACK";
        }
        rig.peer.send(UnsubAck{rig.peer.all<Unsubscribe>().back().pid, {}, {0}});
        rig.run_until([&] { return rig.rows().back().packet_type == mqtt_core::packet_type(UnsubAck{}); }, "the UNSUBACK");
    }
    EXPECT_EQ(listed_filters(rig.state()), c.listed);

    // Once confirmed, the unsubscribe is not asked again.
    const std::size_t third = rig.peer.received.size();
    rig.peer.drop();
    rig.run_until([&] { return std::holds_alternative<SessionStatus::Reconnecting>(rig.state().status.value); }, "the second pause");
    rig.clock->advance(30s);
    rig.run_until([&] { return rig.peer.connections == 3 && rig.up(); }, "the third connection");
    for (const auto& packet : subscription_packets(rig.peer, third)) EXPECT_FALSE(packet.starts_with("UNSUBSCRIBE")) << packet;
}

INSTANTIATE_TEST_SUITE_P(Reconnect, UnconfirmedUnsubscribe, testing::ValuesIn(unsubscribe_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
    const char* name;
    Version version;
    bool with_will;
    std::uint8_t code;
};

const LeaveCase leave_cases[] = {
    {"v5_normal", Version::V5, false, 0x00},
    {"v5_with_will", Version::V5, true, 0x04},
    {"v311_with_will_has_no_code", Version::V311, true, 0x00},
};

class Leaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, DisconnectSendsItsCodeAndEndsDisconnected) {
    const auto& c = GetParam();
    SessionRig rig(c.version);
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::Disconnect{c.with_will}});
    rig.run_until([&] { return rig.ended && rig.peer.client_gone; }, "the task ends");
    ASSERT_EQ(rig.peer.all<Disconnect>().size(), 1u);
    EXPECT_EQ(rig.peer.all<Disconnect>().front().reason, c.code);
    EXPECT_TRUE(std::holds_alternative<SessionStatus::Disconnected>(rig.state().status.value));
}

INSTANTIATE_TEST_SUITE_P(Commands, Leaving, testing::ValuesIn(leave_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Leaving, AClosedCommandChannelSendsDisconnectAndLeavesTheStatus) {
    SessionRig rig;
    rig.bring_up();
    rig.bench->commands.reset();
    rig.run_until([&] { return rig.ended && rig.peer.client_gone; }, "the task ends");
    ASSERT_EQ(rig.peer.all<Disconnect>().size(), 1u);
    EXPECT_EQ(rig.peer.all<Disconnect>().front().reason, 0x00);
    EXPECT_TRUE(rig.up()) << "the engine removes the entry itself";
}

TEST(SparkplugHost, BirthAndDeathCarryTheWillsTimestamp) {
    SessionRig rig(Version::V5, [](SessionSettings& s) { s.sparkplug_host_id = "scada-1"; });
    rig.bring_up();
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 1; }, "the STATE birth");
    const auto connect = rig.peer.all<Connect>().front();
    ASSERT_TRUE(connect.will);
    const std::string will = payload_text(connect.will->payload);
    const std::string stamp = std::to_string(rig.clock->unix_ms());
    EXPECT_EQ(will, "{\"online\":false,\"timestamp\":" + stamp + "}");
    const auto birth = rig.peer.all<Publish>().front();
    EXPECT_EQ(birth.topic, "spBv1.0/STATE/scada-1");
    EXPECT_EQ(payload_text(birth.payload), "{\"online\":true,\"timestamp\":" + stamp + "}");

    rig.clock->advance(5s);
    rig.command(SessionCommand{SessionCommand::Disconnect{false}});
    rig.run_until([&] { return rig.ended && rig.peer.client_gone; }, "the task ends");
    ASSERT_EQ(rig.peer.all<Publish>().size(), 2u);
    const auto death = rig.peer.all<Publish>().back();
    EXPECT_EQ(death.topic, "spBv1.0/STATE/scada-1");
    EXPECT_EQ(payload_text(death.payload), will) << "the will's own timestamp, not the time of leaving";
    EXPECT_EQ(death.qos, QoS::AtLeastOnce);
    EXPECT_TRUE(death.retain);
    EXPECT_TRUE(std::holds_alternative<Disconnect>(rig.peer.received.back())) << "the death goes before the DISCONNECT";
}

TEST(Rebirth, AskTheEdgeNodeOnItsCommandTopic) {
    SessionRig rig;
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::Rebirth{8, "Bench", "bench-edge"}});
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 1; }, "the NCMD");
    const auto p = rig.peer.all<Publish>().front();
    EXPECT_EQ(p.topic, "spBv1.0/Bench/NCMD/bench-edge");
    EXPECT_EQ(p.qos, QoS::AtMostOnce);
    auto payload = sparkplug::pb::decode_payload(p.payload);
    ASSERT_TRUE(payload);
    ASSERT_EQ(payload->metrics.size(), 1u);
    EXPECT_EQ(payload->metrics[0].name, "Node Control/Rebirth");
    EXPECT_FALSE(payload->seq);
    EXPECT_EQ(payload->timestamp, static_cast<std::uint64_t>(rig.clock->unix_ms()));
}

// A QoS 0 publish waits in no queue for the next connection: when its write fails, its request ends
// with the connection, instead of reading as not yet written for good.
TEST(SendPath, AQoS0PublishWhoseWriteFailsEndsWithTheConnection) {
    SessionRig rig;
    publish_into_a_stalled_broker(rig, 9);
    ASSERT_EQ(rig.state().find_request(9)->status, (std::variant<RequestStage, std::string>(RequestStage::Pending)))
        << "the write must still be under way when the broker goes";

    rig.peer.reset();
    rig.run_until([&] { return std::holds_alternative<SessionStatus::Reconnecting>(rig.state().status.value); }, "the pause");
    rig.clock->advance(1s);
    rig.run_until([&] { return rig.peer.connections == 2 && rig.up(); }, "the next connection");
    const auto c = rig.state();
    ASSERT_TRUE(c.find_request(9));
    EXPECT_EQ(c.find_request(9)->status,
              (std::variant<RequestStage, std::string>(std::string("the connection failed before the broker acknowledged it"))));
    EXPECT_TRUE(rig.peer.all<Publish>().empty()) << "nothing sends it again";
}

// What a running recording is handed: each row as the change that logged it left it.
class HandedRows : public RecordingFeed {
public:
    void offer(const PacketRecord& record) override { rows.push_back(record); }
    std::vector<PacketRecord> rows;
};

// A retained NCMD or DCMD the client sends carries its attention mark from the change that logs it,
// so that no reader of the log (a recording, a view's copy between two changes) sees it unmarked.
TEST(SendPath, ARetainedCommandIsMarkedInTheChangeThatLogsIt) {
    SessionRig rig;
    rig.bring_up();
    const auto feed = std::make_shared<HandedRows>();
    {
        std::lock_guard lock(rig.bench->shared->recordings_mutex);
        rig.bench->shared->recordings[rig.session().settings.conn_id] =
            shared::RecordingEntry{feed, std::make_shared<RecordingStatus>(rig.session().settings.conn_id, 0, "run"), std::nullopt};
        ++rig.bench->shared->active_recordings;
    }
    struct Case {
        const char* topic;
        bool retain;
        const char* payload;
        QoS qos;
        bool marked;
    };
    const Case cases[] = {
        {"spBv1.0/Plant/NCMD/edge-1", true, "\x08\x01", QoS::AtMostOnce, true},
        {"spBv1.0/Plant/DCMD/edge-1/pump", true, "\x08\x01", QoS::AtLeastOnce, true},
        {"spBv1.0/Plant/NCMD/edge-2", false, "\x08\x01", QoS::AtMostOnce, false},
        {"spBv1.0/Plant/NCMD/edge-3", true, "", QoS::AtMostOnce, false},
        {"plant/line-1/cmd", true, "1", QoS::AtMostOnce, false},
    };
    for (const Case& c : cases) {
        Outgoing o;
        o.topic = c.topic;
        o.retain = c.retain;
        o.payload.assign(c.payload, c.payload + std::strlen(c.payload));
        o.qos = c.qos;
        const std::size_t before = rig.peer.all<Publish>().size();
        rig.command(SessionCommand{SessionCommand::Publish{std::nullopt, o}});
        rig.run_until([&] { return rig.peer.all<Publish>().size() == before + 1; }, c.topic);
        rig.settle();
        const auto handed = std::find_if(feed->rows.rbegin(), feed->rows.rend(),
                                         [](const PacketRecord& r) { return r.outbound && r.packet_type == 3; });
        ASSERT_NE(handed, feed->rows.rend()) << c.topic;
        EXPECT_EQ(handed->topic, c.topic);
        EXPECT_EQ(handed->attention, c.marked) << c.topic << ": the row as logged";
        const auto rows = rig.rows();
        const auto kept = std::find_if(rows.begin(), rows.end(), [&](const PacketRecord& r) { return r.seq == handed->seq; });
        ASSERT_NE(kept, rows.end()) << c.topic;
        EXPECT_EQ(kept->attention, c.marked) << c.topic << ": the row in the log";
    }
}

TEST(ReconnectDelay, DoublesFromTheBaseAndStopsAtTheCap) {
    using session::reconnect_delay_ms;
    EXPECT_EQ(reconnect_delay_ms(1, 1'000, 30'000), 1'000u);
    EXPECT_EQ(reconnect_delay_ms(5, 1'000, 30'000), 16'000u);
    EXPECT_EQ(reconnect_delay_ms(6, 1'000, 30'000), 30'000u);
    EXPECT_EQ(reconnect_delay_ms(4'000'000'000u, 1'000, 30'000), 30'000u) << "the doubling stops after 20 steps";
    EXPECT_EQ(reconnect_delay_ms(30, UINT64_MAX / 2, UINT64_MAX), UINT64_MAX) << "an overflow takes the cap";
    EXPECT_EQ(reconnect_delay_ms(1, 1'000, 0), 1u) << "a cap of 0 counts as 1";
}

}  // namespace
