// The broker wire without a real broker: the framing rule, the CONNECT built for profile variants
// (read back with the codec's decoder), the CONNACK as a scripted broker answers it, the send checks,
// and the packet log's row and byte bounds.
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/packet_log.hpp>
#include <mqtt_engine/send_path.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace wire_test;
using mqtt_core::Version;

// One buffer for take_packet and what must come of it. packet_size is compared for Packet and
// TooLarge, so the 0 in the other rows is a filler. left is compared in every row, because a
// result other than Packet must leave the buffer as it was.
struct FrameCase {
    const char* name;
    const char* buffer;
    std::uint64_t limit;
    Framed::Kind kind;
    std::size_t packet_size;  // Packet: its size; TooLarge: the whole size
    std::size_t left;         // bytes left in the buffer
};

// A packet is a type byte, one to four length bytes of seven bits each, and the body. In body_cut,
// 30 03 announces 2 + 3 = 5 bytes and 4 are there. In largest_length_too_large, ff ff ff 7f is
// 268,435,455, and 5 header bytes make 268,435,460. In five_length_bytes the fourth length byte
// still has its high bit set, which is malformed without waiting for a fifth. In
// too_large_before_body, 2 + 10 = 12 is over the limit of 5, so the packet is refused before its
// body arrives.
const FrameCase frame_cases[] = {
    {"empty", "", 100, Framed::Kind::NeedMore, 0, 0},
    {"one_byte", "30", 100, Framed::Kind::NeedMore, 0, 1},
    {"pingresp", "d0 00", 100, Framed::Kind::Packet, 2, 0},
    {"length_cut", "30 ff", 100, Framed::Kind::NeedMore, 0, 2},
    {"body_cut", "30 03 00 01", 100, Framed::Kind::NeedMore, 0, 4},
    {"two_and_a_byte", "d0 00 30 02 00 00 e0", 100, Framed::Kind::Packet, 2, 5},
    {"five_length_bytes", "30 ff ff ff ff", default_read_limit, Framed::Kind::Malformed, 0, 5},
    {"largest_length_too_large", "30 ff ff ff 7f", default_read_limit - 1, Framed::Kind::TooLarge, 268'435'460, 5},
    {"too_large_before_body", "30 0a", 5, Framed::Kind::TooLarge, 12, 2},
};

// The plain TEST(Framing, ...) below can share this name, because GoogleTest registers the
// parameterized suite as Buffers/Framing.
class Framing : public testing::TestWithParam<FrameCase> {};

TEST_P(Framing, CutsPacketsOffTheFront) {
    const auto& c = GetParam();
    // take_packet cuts from the buffer it is given, so the hex text is parsed into a fresh one for
    // each case, and what remains in it is part of the result.
    auto buffer = hvx_test::bytes(c.buffer);
    auto got = take_packet(buffer, c.limit);
    EXPECT_EQ(got.kind, c.kind);
    if (c.kind == Framed::Kind::Packet) {
        EXPECT_EQ(got.packet.size(), c.packet_size);
    }
    if (c.kind == Framed::Kind::TooLarge) {
        EXPECT_EQ(got.size, c.packet_size);
    }
    EXPECT_EQ(buffer.size(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Buffers, Framing, testing::ValuesIn(frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Repeated calls must walk through one buffer: 7 bytes at first, 5 after the PINGRESP, 1 after the
// 4-byte PUBLISH. The e0 left over is the first byte of a packet still to come; losing it would
// shift the framing of everything behind it.
TEST(Framing, TwoPacketsThenNeedMoreKeepsTheLastByte) {
    auto buffer = hvx_test::bytes("d0 00 30 02 00 00 e0");
    EXPECT_EQ(take_packet(buffer, 100).kind, Framed::Kind::Packet);
    EXPECT_EQ(take_packet(buffer, 100).packet, hvx_test::bytes("30 02 00 00"));
    EXPECT_EQ(take_packet(buffer, 100).kind, Framed::Kind::NeedMore);
    EXPECT_EQ(buffer, hvx_test::bytes("e0"));
}

// Sends a CONNECT through the encoder and back through the decoder, so that the tests see what the
// wire carries and not the struct build_connect filled in. The same version is used both ways,
// because the CONNECT layout differs between MQTT 3.1.1 and 5.
mqtt_core::Connect decoded_connect(const mqtt_core::Connect& c) {
    auto bytes = mqtt_core::encode_packet(mqtt_core::Packet{c}, c.version);
    EXPECT_TRUE(bytes);
    auto decoded = mqtt_core::decode_packet(*bytes, {std::nullopt, c.version, false});
    EXPECT_TRUE(decoded) << decoded.error().fmt();
    return std::get<mqtt_core::Connect>(decoded->packet);
}

// Properties, credentials and a will in one profile, to show what each version sends and what it
// drops. The tests compare against these very values, so a change here has to be carried into
// them.
SessionSettings full_profile(Version version) {
    auto s = plain_settings(1883, version);
    s.clean_start = false;
    s.keep_alive_s = 30;
    s.session_expiry_s = 3600;
    s.receive_maximum = 20;
    s.maximum_packet_size = 65536;
    s.topic_alias_maximum = 8;
    s.request_problem_info = false;
    s.user_properties = {{"site", "north"}, {"line", "a"}};
    s.user_name = "ops";
    s.password = hvx_core::Secret("pw12");
    // By position: topic, payload, QoS 1, retain, delay 10, expiry 600, payload format flag,
    // content type. In MQTT 5 the last four travel as properties of the will.
    s.will = WillSettings{"plant/status", {'o', 'f', 'f'}, 1, true, 10, 600, true, "text/plain"};
    return s;
}

TEST(ConnectPacket, Version5CarriesPropertiesInOrderAndTheWillsProperties) {
    const auto built = build_connect(full_profile(Version::V5), 1);
    const auto c = decoded_connect(built.connect);
    EXPECT_EQ(c.client_id, "hvx-wire-test");
    EXPECT_FALSE(c.clean_start);
    EXPECT_EQ(c.keep_alive, 30);
    // The names are compared as a list, so that order and repeats count as well: two user
    // properties in the profile must give two entries.
    std::vector<std::string_view> names;
    for (const auto& p : c.props) names.push_back(p.name());
    EXPECT_EQ(names, (std::vector<std::string_view>{"Session Expiry Interval", "Receive Maximum", "Maximum Packet Size",
                                                    "Topic Alias Maximum", "Request Problem Information", "User Property",
                                                    "User Property"}));
    // MQTT 5 takes this property as 1 when it is absent, so the profile's false has to go out as
    // an explicit 0.
    EXPECT_EQ(c.props.first<mqtt_core::RequestProblemInformation>(), 0);
    ASSERT_TRUE(c.will);
    EXPECT_EQ(c.will->topic, "plant/status");
    EXPECT_EQ(c.will->qos, mqtt_core::QoS::AtLeastOnce);
    EXPECT_TRUE(c.will->retain);
    std::vector<std::string_view> will_names;
    for (const auto& p : c.will->props) will_names.push_back(p.name());
    EXPECT_EQ(will_names, (std::vector<std::string_view>{"Will Delay Interval", "Message Expiry Interval",
                                                         "Payload Format Indicator", "Content Type"}));
    // build_connect returns the CONNECT twice. The one for the wire has the real password; in the
    // masked one the same four characters are asterisks.
    EXPECT_EQ(c.password, (mqtt_core::Bytes{'p', 'w', '1', '2'}));
    EXPECT_EQ(decoded_connect(built.masked).password, (mqtt_core::Bytes{'*', '*', '*', '*'}));
    EXPECT_TRUE(built.notes.empty());
}

TEST(ConnectPacket, Version311SendsNoPropertiesAndSaysSo) {
    auto profile = plain_settings(1883, Version::V311);
    profile.session_expiry_s = 3600;
    profile.receive_maximum = 10;
    const auto built = build_connect(profile, 1);
    const auto c = decoded_connect(built.connect);
    EXPECT_TRUE(c.props.empty());
    // The note names the two settings this profile sets, in the order the MQTT 5 CONNECT has them.
    // The settings left at their defaults are not mentioned.
    EXPECT_EQ(built.notes, std::vector<std::string>{"MQTT 3.1.1 has no properties: Session Expiry Interval, Receive Maximum not sent"});

    // MQTT 3.1.1 has a will too, so the will still goes out. Its delay, expiry, format and content
    // type exist as MQTT 5 properties and are dropped.
    const auto with_will = decoded_connect(build_connect(full_profile(Version::V311), 1).connect);
    ASSERT_TRUE(with_will.will);
    EXPECT_TRUE(with_will.will->props.empty());
}

// A CONNECT has room for one will, and the profile already has plant/status with four properties.
// With sparkplug_host_id set, the host's death message takes its place, and none of the old will's
// properties may stay behind. The timestamp is the second argument of build_connect, so a fixed
// time lets the payload be compared as text.
TEST(ConnectPacket, SparkplugHostDeathReplacesTheWill) {
    auto profile = full_profile(Version::V5);
    profile.sparkplug_host_id = "scada-1";
    const auto c = decoded_connect(build_connect(profile, 1'700'000'000'123).connect);
    ASSERT_TRUE(c.will);
    EXPECT_EQ(c.will->topic, "spBv1.0/STATE/scada-1");
    EXPECT_EQ(std::string(c.will->payload.begin(), c.will->payload.end()), R"({"online":false,"timestamp":1700000000123})");
    EXPECT_EQ(c.will->qos, mqtt_core::QoS::AtLeastOnce);
    EXPECT_TRUE(c.will->retain);
    EXPECT_TRUE(c.will->props.empty());
}

TEST(ConnectPacket, NegotiatedTakesBrokerLimitsAndDefaults) {
    const auto settings = full_profile(Version::V5);
    mqtt_core::ConnAck ack;
    // Values outside the usable range are moved to its nearest end: Receive Maximum 0 becomes 1,
    // and Maximum QoS 3 becomes 2, the highest QoS there is. If the later Receive Maximum counted,
    // the result would be 7.
    ack.props.push_back(mqtt_core::ReceiveMaximum{0});
    ack.props.push_back(mqtt_core::MaximumQos{3});
    ack.props.push_back(mqtt_core::ReceiveMaximum{7});  // a second one does not count
    ack.props.push_back(mqtt_core::AssignedClientIdentifier{"auto-1"});
    ack.props.push_back(mqtt_core::RetainAvailable{0});
    const auto n = negotiated_from(ack, settings, settings.client_id);
    EXPECT_EQ(n.receive_maximum, 1);
    EXPECT_EQ(n.maximum_qos, 2);
    EXPECT_EQ(n.client_id, "auto-1");
    EXPECT_FALSE(n.retain_available);
    // The CONNACK says nothing about session expiry or keep alive, so what the client asked for
    // holds. The profile's 65536 and 8 are not taken over in the same way: they describe what the
    // client accepts. Without a word from the broker, sending has no size limit and no topic
    // aliases.
    EXPECT_EQ(n.session_expiry_s, 3600u);
    EXPECT_EQ(n.keep_alive_s, 30);
    EXPECT_FALSE(n.maximum_packet_size);
    EXPECT_EQ(n.topic_alias_maximum, 0);
    EXPECT_TRUE(n.sub_ids_available);
}

// A scripted broker answers the CONNECT with these bytes.
struct ConnackCase {
    const char* name;
    Version version;
    const char* answer;
    const char* text;
    FailureKind kind;
    // True when another attempt with the same settings cannot help, as with a rejected password.
    // An unavailable broker or a closed connection leaves it false.
    bool final;
    std::optional<Version> answered_in = std::nullopt;  // the CONNACK's own version when not the session's
};

// In v5_server_unavailable_with_reason, 0a announces 10 bytes: flags, code 88, property length 7,
// then a Reason String (1f) of length 4, which the text quotes. In v5_to_a_v311_broker the body
// has 2 bytes, one short of the smallest MQTT 5 CONNACK, which also has a property length. It is
// therefore read as a 3.1.1 refusal, and the text tells the user which version to choose.
const ConnackCase connack_cases[] = {
    {"v311_server_unavailable", Version::V311, "20 02 00 03", "CONNACK 0x03 Server unavailable", FailureKind::ConnackRefused, false},
    {"v311_not_authorized", Version::V311, "20 02 00 05", "CONNACK 0x05 not authorized", FailureKind::ConnackRefused, true},
    {"v311_identifier_rejected", Version::V311, "20 02 00 02", "CONNACK 0x02 identifier rejected", FailureKind::ConnackRefused, true},
    {"v5_to_a_v311_broker", Version::V5, "20 02 00 01",
     "CONNACK 0x01 unacceptable protocol version: the broker speaks MQTT 3.1.1; choose MQTT 3.1.1 under Protocol",
     FailureKind::ConnackRefused, true, Version::V311},
    {"v5_bad_password", Version::V5, "20 03 00 86 00", "CONNACK 0x86 Bad User Name or Password", FailureKind::ConnackRefused, true},
    {"v5_server_unavailable_with_reason", Version::V5, "20 0a 00 88 07 1f 00 04 62 75 73 79",
     "CONNACK 0x88 Server unavailable · \"busy\"", FailureKind::ConnackRefused, false},
    {"publish_first", Version::V5, "30 05 00 01 61 00 78", "PUBLISH before CONNACK", FailureKind::ProtocolError, false},
    {"malformed_length", Version::V5, "20 ff ff ff ff", "Remaining Length has more than 4 bytes (Malformed Packet)",
     FailureKind::ProtocolError, false},
    {"closed", Version::V5, "", "the broker closed the connection", FailureKind::Lost, false},
};

class Connack : public testing::TestWithParam<ConnackCase> {};

TEST_P(Connack, RefusalsAndProtocolErrorsEndTheAttempt) {
    const auto& c = GetParam();
    // An empty answer with 3000 would end in a timeout, as NoAnswerTimesOut shows. The closed case
    // passes 0 to get a connection that ends at once.
    ScriptedBroker broker(hvx_test::bytes(c.answer), std::string_view(c.answer).empty() ? 0 : 3000);
    auto result = run_attempt(plain_settings(broker.port(), c.version));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->text, c.text);
    EXPECT_EQ(result.failure->kind, c.kind);
    EXPECT_EQ(result.failure->final, c.final);
    if (c.kind == FailureKind::ConnackRefused) {
        // Byte 3 is the code in both versions: type, one length byte, flags, code. For 20 02 00 05
        // that is 05.
        EXPECT_EQ(result.failure->code, hvx_test::bytes(c.answer)[3]);
        ASSERT_EQ(result.state.packets.size(), 2u) << "the refusing CONNACK is logged";
        // Rows are numbered from 1, so link 1 ties the CONNACK to the CONNECT it answers.
        EXPECT_EQ(result.state.packets[1].link, 1u);
        EXPECT_TRUE(result.state.packets[1].attention) << "a refusal stands out, whatever its version";
        // The row carries the version its bytes are read in, which the views decode and name it by.
        EXPECT_EQ(result.state.packets[0].mqtt5, c.version == Version::V5);
        const PacketRecord& connack = result.state.packets[1];
        EXPECT_EQ(connack.mqtt5, c.answered_in.value_or(c.version) == Version::V5);
        // The version comes from the row and not from the session. In v5_to_a_v311_broker the
        // session is MQTT 5 but the logged bytes are a 3.1.1 CONNACK, which would not decode as
        // MQTT 5.
        const Version row_version = connack.mqtt5 ? Version::V5 : Version::V311;
        EXPECT_TRUE(mqtt_core::decode_packet(connack.bytes, mqtt_core::DecodeOptions{std::nullopt, row_version, false}))
            << "the logged CONNACK decodes in its row's version";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripted, Connack, testing::ValuesIn(connack_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A will topic that breaks the topic name rules is refused before any connection is opened, with the
// rule it breaks, and for good: the broker would close every attempt.
TEST(Connack, AnInvalidWillTopicIsRefusedBeforeConnecting) {
    // The last topic is given with its length of 3, because a string made from the bare literal
    // would end at the NUL and hold just "a", a valid topic.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plant/+/status", "a topic name cannot contain the wildcards + or #"},
        {"plant/#", "a topic name cannot contain the wildcards + or #"},
        {"", "a topic is at least one character"},
        {std::string("a\0b", 3), "a topic cannot contain U+0000"},
    };
    for (const auto& [topic, rule] : cases) {
        auto settings = plain_settings(1);  // nothing listens there: any attempt to connect would fail otherwise
        settings.will = WillSettings{};
        settings.will->topic = topic;
        auto result = run_attempt(settings);
        ASSERT_TRUE(result.failure) << rule;
        EXPECT_EQ(result.failure->text,
                  fmt::format("the last will's topic \"{}\" is not a valid topic name: {}; correct it under Last will", topic, rule));
        EXPECT_EQ(result.failure->kind, FailureKind::Config);
        EXPECT_TRUE(result.failure->final) << "trying again cannot help";
        EXPECT_TRUE(result.state.packets.empty()) << "no CONNECT went out";
    }
    // The counter-check: with a valid topic the same settings must connect. Without it, a check
    // that refuses every will would pass the loop above.
    ScriptedBroker broker(hvx_test::bytes("20 03 00 00 00"));
    auto settings = plain_settings(broker.port());
    settings.will = WillSettings{};
    settings.will->topic = "plant/clients/me/status";
    EXPECT_FALSE(run_attempt(settings).failure) << "a valid will topic connects";
}

TEST(Connack, NoAnswerTimesOut) {
    // The broker accepts and stays silent. The client's 200 ms run out long before the broker's
    // 3000, so the failure is a timeout and not a closed connection.
    ScriptedBroker broker({}, 3000);
    auto settings = plain_settings(broker.port());
    settings.connect_timeout_ms = 200;
    auto result = run_attempt(settings);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->text, "no CONNACK in 200 ms");
    EXPECT_EQ(result.failure->kind, FailureKind::Timeout);
    EXPECT_FALSE(result.failure->final);
}

TEST(Connack, APublishBehindTheConnackStaysInTheBuffer) {
    // A 5-byte CONNACK and a 7-byte PUBLISH form one answer, so the read that brings the CONNACK
    // can bring the PUBLISH with it.
    ScriptedBroker broker(hvx_test::bytes("20 03 00 00 00  30 05 00 01 61 00 78"));
    std::optional<Framed> left;
    auto result = run_attempt(plain_settings(broker.port()), [&](session::Session&, Connection& link)
                                  -> asio::awaitable<std::optional<Failure>> {
        // Runs on the connected link and takes the packet from link.buffer without reading again.
        // Had the handshake thrown away what followed the CONNACK, this would give NeedMore. If
        // the function were not run at all, left would stay empty, which ASSERT_TRUE(left)
        // catches.
        left = take_packet(link.buffer, link.read_limit);
        co_return std::nullopt;
    });
    ASSERT_FALSE(result.failure) << result.failure->text;
    ASSERT_TRUE(left);
    EXPECT_EQ(left->kind, Framed::Kind::Packet);
    EXPECT_EQ(left->packet, hvx_test::bytes("30 05 00 01 61 00 78"));
    // The broker received the real CONNECT.
    auto decoded = mqtt_core::decode_packet(broker.received(), {std::nullopt, Version::V5, false});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<mqtt_core::Connect>(decoded->packet).client_id, "hvx-wire-test");
}

// Two publishes of an earlier connection are in flight: a QoS 1 one awaiting PUBACK (id 9) and a QoS 2
// one whose PUBREC came (id 4); one subscription is wanted.
void earlier_connection(session::Session& s) {
    mqtt_core::Publish qos1{false, mqtt_core::QoS::AtLeastOnce, false, "a", 9, {}, {'1'}};
    mqtt_core::Publish qos2{false, mqtt_core::QoS::ExactlyOnce, false, "b", 4, {}, {'2'}};
    // The key repeats the packet identifier, and 11 and 12 are the request numbers that the
    // records below use as well. The last value is the answer still awaited, which decides between
    // sending the PUBLISH again and going on with PUBREL.
    s.inflight[9] = session::InflightPublish{11, qos1, MonoClock::now(), session::InflightPublish::awaiting_puback};
    s.inflight[4] = session::InflightPublish{12, qos2, MonoClock::now(), session::InflightPublish::awaiting_pubcomp};
    // The visible entry has to match the in-flight table: the same two request numbers, both Sent,
    // and a count of 2. The tests then check what the new connection makes of these records and
    // the count.
    s.change_entry([](ConnState& c) {
        for (std::uint64_t id : {11, 12}) {
            PublishRequest record;
            record.request = id;
            record.status = RequestStage::Sent;
            c.requests.push_back(std::move(record));
        }
        c.in_flight = 2;
    });
    s.add_subscription(SubRequest{std::nullopt, "plant/#", {}});
}

TEST(Connack, SessionPresentResendsInIdentifierOrderBeforeSubscribing) {
    // The third byte, 01, is the Session Present flag: the broker kept the session, so the
    // unfinished exchanges can go on.
    ScriptedBroker broker(hvx_test::bytes("20 03 01 00 00"));
    auto result = run_attempt(plain_settings(broker.port()), {}, earlier_connection);
    ASSERT_FALSE(result.failure) << result.failure->text;
    const auto& rows = result.state.packets;
    ASSERT_EQ(rows.size(), 6u);  // CONNECT, CONNACK, PUBREL 4, PUBLISH 9, SUBSCRIBE, DISCONNECT
    // Type 6 is PUBREL, 3 is PUBLISH, 8 is SUBSCRIBE. The PUBREC for identifier 4 had come, so
    // that exchange goes on with PUBREL and its message is not sent again. Identifier 9 had no
    // PUBACK, so its PUBLISH is repeated, now marked as a duplicate.
    EXPECT_EQ(rows[2].packet_type, 6);
    EXPECT_EQ(rows[2].packet_id, 4);
    EXPECT_EQ(rows[3].packet_type, 3);
    EXPECT_EQ(rows[3].packet_id, 9);
    EXPECT_TRUE(rows[3].dup);
    EXPECT_EQ(rows[4].packet_type, 8);
    // Resending completes nothing. No PUBACK or PUBCOMP has come, so both publishes are still in
    // flight.
    EXPECT_EQ(result.state.in_flight, 2u);
}

// After the identifiers wrap around, the publish sent first holds the higher one; the resumed
// session still resends in the order they were sent.
TEST(Connack, SessionPresentResendsInSendOrderAcrossTheIdentifierWrap) {
    ScriptedBroker broker(hvx_test::bytes("20 03 01 00 00"));
    auto result = run_attempt(plain_settings(broker.port()), {}, [](session::Session& s) {
        mqtt_core::Publish older{false, mqtt_core::QoS::AtLeastOnce, false, "a", 65535, {}, {'1'}};
        mqtt_core::Publish newer{false, mqtt_core::QoS::AtLeastOnce, false, "a", 1, {}, {'2'}};
        const auto now = MonoClock::now();
        // The last values, 7 and 8, give the sending order. Going by identifier, 1 would come
        // before 65535, and the newer message would overtake the older one on the same topic.
        s.inflight[65535] = session::InflightPublish{11, older, now, session::InflightPublish::awaiting_puback, 7};
        s.inflight[1] = session::InflightPublish{12, newer, now, session::InflightPublish::awaiting_puback, 8};
    });
    ASSERT_FALSE(result.failure) << result.failure->text;
    const auto& rows = result.state.packets;
    ASSERT_GE(rows.size(), 4u);  // CONNECT, CONNACK, PUBLISH 65535, PUBLISH 1, ...
    EXPECT_EQ(rows[2].packet_id, 65535);
    EXPECT_EQ(rows[3].packet_id, 1);
}

TEST(Connack, NoSessionPresentLosesWhatWasInFlight) {
    // Here the Session Present flag is 0. The broker knows nothing of identifiers 4 and 9, so
    // neither is resent and both requests end with the reason as their status.
    ScriptedBroker broker(hvx_test::bytes("20 03 00 00 00"));
    auto result = run_attempt(plain_settings(broker.port()), {}, earlier_connection);
    ASSERT_FALSE(result.failure) << result.failure->text;
    const auto& c = result.state;
    EXPECT_EQ(c.in_flight, 0u);
    for (const auto& r : c.requests)
        EXPECT_EQ(r.status, (std::variant<RequestStage, std::string>(std::string("session lost: the broker kept no session"))));
    ASSERT_EQ(c.packets.size(), 4u);  // CONNECT, CONNACK, SUBSCRIBE, DISCONNECT
    // The subscription outlives the lost session: it is a wish of the client, so it is sent again
    // right after the CONNACK.
    EXPECT_EQ(c.packets[2].packet_type, 8);
    EXPECT_EQ(c.subscriptions.front().state, SubscriptionItem::sent);
}

TEST(Transport, ConnectFailuresNameTheAddress) {
    const hvx_test::RefusingPort refusing;
    const auto closed_port = refusing.port();
    auto refused = run_attempt(plain_settings(closed_port));
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->text, fmt::format("127.0.0.1:{}: Connection refused", closed_port));
    EXPECT_EQ(refused.failure->kind, FailureKind::Lost);
    EXPECT_FALSE(refused.failure->final);

    auto ipv6 = plain_settings(closed_port);
    ipv6.host = "::1";
    auto refused_v6 = run_attempt(ipv6);
    ASSERT_TRUE(refused_v6.failure);
    // The address stands in brackets so that its colons cannot be confused with the one before the
    // port. Just the start is compared, because the system's error differs where IPv6 is not
    // available.
    EXPECT_TRUE(refused_v6.failure->text.starts_with(fmt::format("[::1]:{}: ", closed_port))) << refused_v6.failure->text;

    // A label over 63 characters cannot be put into a DNS query, so the resolver fails without
    // asking any name server.
    auto unknown = plain_settings(1883);
    unknown.host = std::string(64, 'a') + ".invalid";
    auto unresolved = run_attempt(unknown);
    ASSERT_TRUE(unresolved.failure);
    EXPECT_TRUE(unresolved.failure->text.starts_with(unknown.host + ":1883: ")) << unresolved.failure->text;
    EXPECT_EQ(unresolved.failure->kind, FailureKind::Lost);

    auto user_info = plain_settings(1883);
    // The host field takes no user info. The attempt must fail for good, point to Identity as the
    // place for credentials, and keep the typed ones out of the text.
    user_info.host = "user:pass@127.0.0.1";
    auto refused_address = run_attempt(user_info);
    ASSERT_TRUE(refused_address.failure);
    EXPECT_NE(refused_address.failure->text.find("Identity"), std::string::npos);
    // The word "password" may appear, but "pass" may not appear before it. Both searches give the
    // same position when the first "pass" begins "password", and both give npos when neither is
    // there.
    EXPECT_EQ(refused_address.failure->text.find("pass"), refused_address.failure->text.find("password"))
        << "the failure text does not repeat the password";
    EXPECT_TRUE(refused_address.failure->final);
}

// A listener on [::1] whose accept queue is full: further connection requests to it go unanswered,
// as to an address whose packets a firewall drops.
class SilentIpv6Listener {
public:
    explicit SilentIpv6Listener(std::uint16_t port) {
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_port = htons(port);
        addr.sin6_addr = in6addr_loopback;
        // Switches on IPV6_V6ONLY, so that this socket claims the port for IPv6 alone and can
        // exist beside the broker's listener on the same port of 127.0.0.1.
        const int one = 1;
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        // The backlog of 0 keeps the accept queue as short as the system allows. Without IPv6, or
        // with the port taken, bind fails, listening_ stays false and the test is skipped.
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 0) == 0;
        for (int i = 0; listening_ && i < 4; ++i) {
            // Nothing here calls accept, so these connections fill the queue and stay there. They
            // are non-blocking because connect would otherwise hang in this constructor once the
            // queue is full.
            fillers_.push_back(::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            ::connect(fillers_.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    }
    ~SilentIpv6Listener() {
        for (int fd : fillers_) ::close(fd);
        ::close(fd_);
    }
    bool listening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
    // Kept open for the listener's lifetime, so that they go on occupying the queue while the test
    // connects.
    std::vector<int> fillers_;
};

bool localhost_gives_ipv6_first() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list one address several times, and ai_next would
    // then not prove that there is a second address.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo("localhost", "1883", &hints, &list) != 0) return false;
    // Both parts are needed: ::1 has to be tried first, and another address has to follow for the
    // attempt to move on to.
    const bool first_is_v6 = list && list->ai_family == AF_INET6 && list->ai_next;
    ::freeaddrinfo(list);
    return first_is_v6;
}

// An address that never answers takes only its share of the limit: "localhost" reaches the broker on
// 127.0.0.1 after ::1 stayed silent.
TEST(Transport, AnAddressThatNeverAnswersLeavesTimeForTheNext) {
    if (!localhost_gives_ipv6_first()) GTEST_SKIP() << "localhost does not resolve to ::1 before another address";
    ScriptedBroker broker(hvx_test::bytes("20 03 00 00 00"));
    const SilentIpv6Listener silent(broker.port());
    if (!silent.listening()) GTEST_SKIP() << "no listener on [::1] with the broker's port";
    auto settings = plain_settings(broker.port());
    settings.host = "localhost";
    settings.connect_timeout_ms = 2000;
    auto result = run_attempt(settings);
    EXPECT_FALSE(result.failure) << result.failure->text;
}

TEST(Transport, StalledTlsHandshakeTimesOutAndBadServerNameIsFinal) {
    // This broker accepts TCP but never answers the TLS handshake, so the connection stalls after
    // connect has succeeded.
    ScriptedBroker silent({}, 3000);
    auto settings = plain_settings(silent.port());
    settings.connect_timeout_ms = 0;  // taken as 1 ms
    auto no_verify = std::make_shared<TlsSettings>();
    no_verify->verify = false;
    settings.tls = no_verify;
    auto stalled = run_attempt(settings);
    ASSERT_TRUE(stalled.failure);
    EXPECT_EQ(stalled.failure->kind, FailureKind::Timeout);
    EXPECT_TRUE(stalled.failure->text.ends_with("no connection in 1 ms")) << stalled.failure->text;

    ScriptedBroker listener({}, 3000);
    auto bad_name = plain_settings(listener.port());
    bad_name.tls = std::make_shared<TlsSettings>();
    // The name contains spaces, so it cannot be a host name. The broker is listening, and its
    // empty record shows that the refusal came before the first TLS byte.
    bad_name.sni = "not a name";
    auto refused = run_attempt(bad_name);
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->text, "\"not a name\" is not a valid TLS server name");
    EXPECT_TRUE(refused.failure->final);
    EXPECT_TRUE(listener.received().empty()) << "no TLS record was sent";
}

// The checks of a publish against the limits the broker announced.
struct SendCheckCase {
    const char* name;
    // Empty stands for the time before the CONNACK, when no limits are known. An empty refusal
    // below means that the publish may go out.
    std::optional<Negotiated> negotiated;
    Outgoing outgoing;
    std::optional<std::string> refusal;
};

Negotiated limits(std::uint8_t max_qos, bool retain, std::optional<std::uint32_t> max_size) {
    Negotiated n;
    n.maximum_qos = max_qos;
    n.retain_available = retain;
    n.maximum_packet_size = max_size;
    return n;
}

// A QoS 1 PUBLISH on topic "t" of MQTT 5 is 2 + 2 + 1 + 2 + 1 + payload bytes.
Outgoing sized(std::size_t total, mqtt_core::QoS qos = mqtt_core::QoS::AtLeastOnce) {
    // The fixed part is 8 bytes, so 100 needs a payload of 92 and 101 one of 93. This holds for
    // totals from 8 to 129: above that the length takes a second byte, and below 8 the unsigned
    // subtraction wraps around.
    return Outgoing{"t", mqtt_core::Bytes(total - 8, 'x'), qos, false, {}};
}

// The first row breaks the QoS, retain and size limits too, so it fixes the order: the topic is
// checked first. The last row is retained, QoS 2 and over 1000 bytes, and still passes, because
// without a CONNACK there is no limit to hold it against. The two size rows place the border: 100
// of 100 goes out, 101 does not.
const SendCheckCase send_check_cases[] = {
    {"wildcard_topic_before_limits", limits(0, false, 1), Outgoing{"a/+/b", {}, mqtt_core::QoS::ExactlyOnce, true, {}},
     "topic \"a/+/b\": a topic name cannot contain the wildcards + or #"},
    {"qos_above_maximum", limits(1, true, {}), Outgoing{"t", {}, mqtt_core::QoS::ExactlyOnce, false, {}},
     "QoS 2 refused before sending: the broker allows at most QoS 1 (CONNACK Maximum QoS)"},
    {"qos_at_maximum", limits(1, true, {}), Outgoing{"t", {}, mqtt_core::QoS::AtLeastOnce, false, {}}, std::nullopt},
    {"retain_unavailable", limits(2, false, {}), Outgoing{"t", {'1'}, mqtt_core::QoS::AtMostOnce, true, {}},
     "retain refused before sending: the broker has Retain Available 0"},
    {"no_retain_goes_out", limits(2, false, {}), Outgoing{"t", {'1'}, mqtt_core::QoS::AtMostOnce, false, {}}, std::nullopt},
    {"one_byte_over_size", limits(2, true, 100), sized(101),
     "101 bytes refused before sending: above the broker's Maximum Packet Size of 100"},
    {"exactly_the_size", limits(2, true, 100), sized(100), std::nullopt},
    {"before_connack_only_topic", std::nullopt, Outgoing{"t", mqtt_core::Bytes(1000), mqtt_core::QoS::ExactlyOnce, true, {}},
     std::nullopt},
};

class SendChecks : public testing::TestWithParam<SendCheckCase> {};

TEST_P(SendChecks, RefuseBeforeSending) {
    const auto& c = GetParam();
    SessionBench bench(plain_settings(1883));
    // Nothing is connected here. The limits a CONNACK would bring are set by hand, and
    // publish_refusal reads them from the session.
    bench.session->negotiated = c.negotiated;
    EXPECT_EQ(session::publish_refusal(*bench.session, c.outgoing), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(Limits, SendChecks, testing::ValuesIn(send_check_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SendChecks, PacketIdentifiersWrapAndSkipThoseInUse) {
    SessionBench bench(plain_settings(1883));
    auto& s = *bench.session;
    for (std::uint16_t id : {1, 2, 3}) s.inflight[id] = session::InflightPublish{};
    // The field holds the identifier given out last, so 65,534 leads to 65,535. The next step
    // wraps, passes over 0, which MQTT does not allow, and over 1 to 3, which are in flight, and
    // gives 4. With 5 waiting for its SUBACK, the one after that is 6.
    s.next_packet_id = 65'534;
    EXPECT_EQ(session::next_packet_id(s), 65'535);
    EXPECT_EQ(session::next_packet_id(s), 4);
    s.pending_subacks[5] = 0;
    EXPECT_EQ(session::next_packet_id(s), 6);
}

// The row has a pointer to packet, so the packet must outlive the log_packet call; the tests keep
// it in a named variable. size fills in that many zero bytes, which lets the byte counts be chosen
// freely instead of following from the packet.
LoggedPacket logged(const mqtt_core::Packet& packet, std::size_t size, std::optional<std::uint64_t> answers = {}) {
    return LoggedPacket{&packet, 0, mqtt_core::Bytes(size), "row", std::nullopt, answers, false};
}

TEST(PacketLog, RowBoundDropsTheOldestAndLinksOnlyKeptRows) {
    SessionBench bench(plain_settings(1883));
    auto& s = *bench.session;
    const mqtt_core::Packet publish{mqtt_core::Publish{false, mqtt_core::QoS::AtLeastOnce, false, "t", 7, {}, {}}};
    for (int i = 0; i < 5'000; ++i) log_packet(s, logged(publish, 10));
    const mqtt_core::Packet puback{mqtt_core::PubAck{mqtt_core::Ack{7, 0x10, {}}}};
    // Row 5,001 goes over the bound of 5,000 and pushes out row 1, the very row it answers. The
    // number of the answered row stays in its link all the same.
    EXPECT_EQ(log_packet(s, logged(puback, 4, 1)), 5'001u);
    auto c = bench.state();
    EXPECT_EQ(c.packets.size(), 5'000u);
    EXPECT_EQ(c.packets.front().seq, 2u) << "row 1 was dropped";
    EXPECT_EQ(c.packets.back().link, 1u);
    EXPECT_FALSE(c.packets.back().attention) << "0x10 is no failure";
    // The totals count dropped rows as well, 5,000 publishes and one PUBACK. packet_bytes covers
    // the kept rows: 4,999 of 10 bytes and one of 4.
    EXPECT_EQ(c.packets_in, 5'001u);
    EXPECT_EQ(c.publishes_in, 5'000u);
    EXPECT_EQ(c.packet_bytes, 4'999u * 10 + 4);

    EXPECT_EQ(log_packet(s, logged(puback, 4, 42)), 5'002u);
    c = bench.state();
    // Sequence numbers have no gaps, so a row's index is its number minus the first one kept.
    // After this call row 3 is the first, and row 42 is at index 39.
    EXPECT_EQ(c.packets[42 - c.packets.front().seq].link, 5'002u) << "row 42 points at its answer";
    EXPECT_EQ(s.packet_links.at({false, 7}), 5'002u);
}

TEST(PacketLog, ByteBudgetKeepsAtLeastTheNewestRow) {
    SessionBench bench(plain_settings(1883));
    auto& s = *bench.session;
    const mqtt_core::Packet ping{mqtt_core::PingReq{}};
    for (int i = 0; i < 10; ++i) log_packet(s, logged(ping, 2));
    const mqtt_core::Packet big{mqtt_core::Publish{}};
    // The ten pings hold 20 bytes. This 20 MiB row pushes out all of them but stays itself, so the
    // log is not left empty by one large packet. bytes_in still includes the 20 bytes that were
    // dropped.
    log_packet(s, logged(big, 20 * 1024 * 1024));
    auto c = bench.state();
    ASSERT_EQ(c.packets.size(), 1u);
    EXPECT_EQ(c.packets.front().seq, 11u);
    EXPECT_EQ(c.packet_bytes, 20u * 1024 * 1024);
    EXPECT_EQ(c.bytes_in, 20u * 1024 * 1024 + 20);

    // 0x04 is below 0x80 and so not an error code, yet the row stands out, unlike the PUBACK with
    // 0x10 above.
    const mqtt_core::Packet disconnect{mqtt_core::Disconnect{0x04, {}}};
    log_packet(s, logged(disconnect, 2));
    EXPECT_TRUE(bench.state().packets.back().attention);
    // A SUBACK without reason codes has no code to show, so the row's code stays empty.
    const mqtt_core::Packet suback{mqtt_core::SubAck{1, {}, {}}};
    log_packet(s, logged(suback, 2));
    EXPECT_FALSE(bench.state().packets.back().code);
}

TEST(PacketLog, NothingIsLoggedOnceTheEntryIsGone) {
    SessionBench bench(plain_settings(1883));
    // The entry can disappear while the session object still exists. log_packet then has no place
    // for the row and returns an empty result instead of a number.
    bench.shared->write([](shared::State& s) { s.conns.clear(); });
    const mqtt_core::Packet ping{mqtt_core::PingReq{}};
    EXPECT_FALSE(log_packet(*bench.session, logged(ping, 2)));
}

TEST(TlsConfig, FilesAndKeysAreCheckedBeforeConnecting) {
    hvx_test::TempDir dir;
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    // The file is readable PEM but holds a key and no certificate, so the error must speak of its
    // content and not of reading it.
    hvx_test::write_text(dir / "key-only.pem", hvx_test::read_text(pki.file("client.key")));
    TlsSettings no_cert;
    no_cert.ca = PemSource{dir / "key-only.pem"};
    EXPECT_EQ(tls_client_config(no_cert).error().text, "CA: no certificate in the PEM");

    TlsSettings missing;
    missing.ca = PemSource{dir / "missing.pem"};
    EXPECT_EQ(tls_client_config(missing).error().text,
              fmt::format("cannot read {}: No such file or directory", (dir / "missing.pem").string()));

    // A certificate first, then the key: the key is found behind it.
    hvx_test::write_text(dir / "both.pem",
                         hvx_test::read_text(pki.file("client.crt")) + hvx_test::read_text(pki.file("client.key")));
    TlsSettings mutual;
    mutual.verify = false;
    mutual.cert = PemSource{pki.file("client.crt")};
    mutual.key = PemSource{dir / "both.pem"};
    EXPECT_TRUE(tls_client_config(mutual).has_value());

    // Two certificates with a key between them: two summaries.
    const std::string pem = hvx_test::read_text(pki.file("ca.crt")) + hvx_test::read_text(pki.file("client.key")) +
                            hvx_test::read_text(pki.file("server.crt"));
    // The key between the two certificates must be passed over without ending the search.
    // Summaries come in file order, so the second is the server's, and its issuer is the subject
    // of the first.
    const auto summaries = read_pem_certificates(std::span(reinterpret_cast<const std::uint8_t*>(pem.data()), pem.size()));
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0].subject, "O=Halvex test, CN=Test CA");
    EXPECT_EQ(summaries[1].issuer, "O=Halvex test, CN=Test CA");
    EXPECT_GT(summaries[1].not_after_ms, summaries[1].not_before_ms);
}

}  // namespace
