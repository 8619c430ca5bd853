// Real peer: mosquitto_pub (Debian's mosquitto-clients) connects to a listener this test opens on
// loopback and sends an MQTT 5 CONNECT with a will and a QoS 1 PUBLISH, each with properties. The bytes
// it sent are walked with the field readers and the property reader, as the decoder walks them.
// Ran against mosquitto_pub 2.0.11 (libmosquitto 2.0.11, Debian 12).
#include "socket_util.hpp"

#include <mqtt_core/decode.hpp>
#include <mqtt_core/property_codec.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the client
// inherits the test's environment.
extern char** environ;

namespace {

using namespace mqtt_core;
using peer_test::Fd;
using peer_test::read_packet;
using peer_test::wait_readable;

// std::system returns a wait status with the exit code in its second byte, so the shell's "command
// not found" code 127 appears as 127 * 256. Any other status, including a failing --help, counts
// as installed.
bool have_mosquitto_pub() { return std::system("mosquitto_pub --help > /dev/null 2>&1") != 127 * 256; }

// Searches by value wherever the property stands, so the checks do not depend on the order in
// which the client writes its properties.
bool contains(const Properties& props, const Property& p) {
    return std::find(props.begin(), props.end(), p) != props.end();
}

// The test plays the broker in a single thread: the client is a separate process, and each reply
// must go out before the next packet is awaited, since the client sends PUBLISH only after CONNACK
// and DISCONNECT only after PUBACK.
TEST(MosquittoPub, ConnectAndPublishPropertiesReadBack) {
    if (!have_mosquitto_pub()) GTEST_SKIP() << "mosquitto_pub is not installed";

    Fd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero here, so the kernel picks a free port; getsockname then writes the
    // chosen one back into addr.
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening starts before the client is spawned, so its connection is queued even if accept
    // has not been reached yet.
    ASSERT_EQ(::listen(listener.get(), 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    // QoS 1 makes the PUBLISH carry a Packet Identifier and makes the client wait for an
    // acknowledgement. The user property "unit" is given twice on purpose, for the count further
    // down.
    std::vector<std::string> args = {
        "mosquitto_pub", "-h", "127.0.0.1", "-p", port, "-V", "mqttv5", "-i", "halvex-peer", "-q", "1",
        "-t", "plant/line1/temp", "-m", "21.5", "-k", "30",
        "-D", "connect", "session-expiry-interval", "120",
        "-D", "connect", "user-property", "site", "north",
        "-D", "connect", "receive-maximum", "10",
        "-D", "publish", "message-expiry-interval", "60",
        "-D", "publish", "content-type", "text/plain",
        "-D", "publish", "payload-format-indicator", "1",
        "-D", "publish", "user-property", "unit", "C",
        "-D", "publish", "user-property", "unit", "K",
        "--will-topic", "plant/line1/status", "--will-payload", "offline", "--will-qos", "1",
        "-D", "will", "will-delay-interval", "5",
        "-D", "will", "content-type", "text/plain"};
    // These pointers refer to the strings in args, which must stay alive and unchanged until the
    // spawn. The closing null pointer marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number directly, not -1 with errno, hence the comparison with
    // 0.
    ASSERT_EQ(::posix_spawnp(&pid, "mosquitto_pub", nullptr, nullptr, argv.data(), environ), 0);

    // Bounds the wait: accept alone would block for good if the client never connected.
    ASSERT_TRUE(wait_readable(listener.get(), 5000)) << "mosquitto_pub did not connect";
    Fd conn(::accept(listener.get(), nullptr, nullptr));
    const auto connect = read_packet(conn.get());
    const std::uint8_t connack[] = {0x20, 0x03, 0x00, 0x00, 0x00};  // MQTT 5.0 §3.2: accepted, no properties
    ASSERT_EQ(::write(conn.get(), connack, sizeof connack), ssize_t(sizeof connack));
    const auto publish = read_packet(conn.get());
    ASSERT_GE(publish.size(), 4u);

    // CONNECT (MQTT 5.0 §3.1): name, level, flags, keep alive, properties, client id, will, payload.
    ASSERT_FALSE(connect.empty());
    EXPECT_EQ(connect[0], 0x10);
    PacketReader c(connect, true);
    // Steps over the first header byte, checked just above. From here each read advances the
    // position, so the calls must keep the order of the fields on the wire.
    c.position = 1;
    ASSERT_TRUE(c.read_variable_byte_integer("Remaining Length"));
    EXPECT_EQ(*c.read_utf8_string("Protocol Name"), "MQTT");
    EXPECT_EQ(*c.read_u8("Protocol Level"), 5);
    const std::uint8_t flags = *c.read_u8("Connect Flags");
    // Will Flag is bit 2 and Will QoS is bits 3 and 4: with QoS 1 these bits give 0x0C, and 0x0C
    // >> 3 is 1.
    EXPECT_EQ(flags & 0x04, 0x04) << "Will Flag";
    EXPECT_EQ((flags >> 3) & 3, 1) << "Will QoS";
    EXPECT_EQ(*c.read_u16("Keep Alive"), 30);
    // The last argument says where the properties stand: 1 and 3 match the packet types CONNECT
    // and PUBLISH, while the will's section has a placement of its own.
    auto cprops = decode_properties(c, "Properties", 1);
    ASSERT_TRUE(cprops) << cprops.error().fmt();
    EXPECT_TRUE(contains(*cprops, SessionExpiryInterval{120}));
    EXPECT_TRUE(contains(*cprops, ReceiveMaximum{10}));
    EXPECT_TRUE(contains(*cprops, UserProperty{{"site", "north"}}));
    EXPECT_EQ(*c.read_utf8_string("Client Identifier"), "halvex-peer");
    auto wprops = decode_properties(c, "Will Properties", will_placement);
    ASSERT_TRUE(wprops) << wprops.error().fmt();
    EXPECT_TRUE(contains(*wprops, WillDelayInterval{5}));
    EXPECT_TRUE(contains(*wprops, ContentType{"text/plain"}));
    EXPECT_EQ(*c.read_utf8_string("Will Topic"), "plant/line1/status");
    EXPECT_EQ(*c.read_binary_data("Will Payload"), (Bytes{'o', 'f', 'f', 'l', 'i', 'n', 'e'}));
    EXPECT_EQ(c.position, connect.size()) << "every byte accounted for";
    // The row of the section itself starts with the number of properties in it, here the two
    // "will" options passed above.
    auto section = std::find_if(c.fields.begin(), c.fields.end(), [](const auto& f) { return f.name == "Will Properties"; });
    ASSERT_NE(section, c.fields.end());
    EXPECT_TRUE(section->value.starts_with("2 · ")) << section->value;

    // PUBLISH (MQTT 5.0 §3.3): QoS 1, topic, identifier, properties, payload.
    EXPECT_EQ(publish[0], 0x32);
    PacketReader p(publish, false);
    p.position = 1;
    ASSERT_TRUE(p.read_variable_byte_integer("Remaining Length"));
    EXPECT_EQ(*p.read_utf8_string("Topic Name"), "plant/line1/temp");
    // Remembers where the identifier starts, so the PUBACK can echo its two bytes as they came,
    // without converting their order.
    const std::size_t pid_at = p.position;
    auto packet_id = p.read_packet_identifier();
    ASSERT_TRUE(packet_id);
    auto pprops = decode_properties(p, "Properties", 3);
    ASSERT_TRUE(pprops) << pprops.error().fmt();
    EXPECT_TRUE(contains(*pprops, MessageExpiryInterval{60}));
    EXPECT_TRUE(contains(*pprops, ContentType{"text/plain"}));
    EXPECT_TRUE(contains(*pprops, PayloadFormatIndicator{1}));
    // contains would be satisfied by one match, so the repeated name has to be counted.
    const auto units = std::count_if(pprops->begin(), pprops->end(), [](const Property& x) {
        const auto* u = x.get_if<UserProperty>();
        return u && u->value.name == "unit";
    });
    EXPECT_EQ(units, 2) << "a repeated User Property name keeps both";
    // The payload has no length of its own: it is whatever follows the properties up to the
    // packet's end.
    EXPECT_EQ(std::string(publish.begin() + static_cast<std::ptrdiff_t>(p.position), publish.end()), "21.5");

    // The full decoder reads the same bytes, the CONNECT under its own level whatever the options say.
    auto whole = decode_packet(connect, DecodeOptions{std::nullopt, Version::V311, true});
    ASSERT_TRUE(whole) << whole.error().fmt();
    EXPECT_EQ(whole->version, Version::V5);
    const auto& cp = std::get<Connect>(whole->packet);
    EXPECT_EQ(cp.client_id, "halvex-peer");
    EXPECT_EQ(cp.keep_alive, 30);
    ASSERT_TRUE(cp.will);
    EXPECT_EQ(cp.will->qos, QoS::AtLeastOnce);
    EXPECT_EQ(cp.will->props, *wprops);
    EXPECT_EQ(cp.props, *cprops);
    auto whole_publish = decode_packet(publish, DecodeOptions{std::nullopt, Version::V5, true});
    ASSERT_TRUE(whole_publish) << whole_publish.error().fmt();
    EXPECT_EQ(std::get<Publish>(whole_publish->packet).props, *pprops);
    EXPECT_EQ(whole_publish->fields.back().value, "21.5");

    // Let the client finish: PUBACK for its identifier, then it disconnects.
    const std::uint8_t ack[] = {0x40, 0x02, publish[pid_at], publish[pid_at + 1]};
    ASSERT_EQ(::write(conn.get(), ack, sizeof ack), ssize_t(sizeof ack));
    const auto disconnect = read_packet(conn.get());
    EXPECT_FALSE(disconnect.empty());
    // EXPECT_FALSE does not end the test, so the index needs this guard.
    if (!disconnect.empty()) {
        EXPECT_EQ(disconnect[0], 0xE0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit status 0 shows that the client itself accepted the hand-written CONNACK and PUBACK.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "mosquitto_pub status " << status;
}

}  // namespace
