// Outside clients against the bench broker: Debian's mosquitto_pub and mosquitto_sub (2.0) and
// paho-mqtt (1.6) under /usr/bin/python3, both protocol versions.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace broker_test {
namespace {


// Runs outside MQTT clients as child processes against a broker living in the test process, and
// judges them by exit status and by the text they print. Each suite runs once per protocol
// version, starts its own broker, passes the port on the command line and skips itself when the
// client is not installed. The mosquitto test orders its processes by polling the broker's
// statistics. The paho test leaves the whole scenario to a Python script, whose only output on
// success is one word.
bool subscribed(RunningBroker& broker, const std::string& id) {
    // A client can be listed before its SUBSCRIBE is handled, so being connected is not enough:
    // the count has to be above zero before a publish is sure to reach it.
    for (const auto& c : broker.core().stats().clients)
        if (c.client_id == id && c.subscriptions > 0) return true;
    return false;
}

class MosquittoClients : public ::testing::TestWithParam<const char*> {};

TEST_P(MosquittoClients, PublishAndSubscribeWithRetainAndQos2) {
    if (std::system("command -v mosquitto_sub > /dev/null") != 0) GTEST_SKIP() << "mosquitto-clients missing";
    const std::string version = GetParam();
    RunningBroker broker;
    const std::string base = "-h 127.0.0.1 -p " + std::to_string(broker.port()) + " -V " + version;
    // Stored before any subscriber exists, so it can only arrive as a retained message. With QoS 1
    // the tool waits for its PUBACK; a hang ends in a non-zero status from timeout.
    ASSERT_EQ(std::system(("timeout 10 mosquitto_pub " + base + " -t peer/kept -m stored -r -q 1").c_str()), 0);

    // The subscriber runs in the background and prints what it receives into a file.
    hvx_test::TempDir dir;
    const auto out = dir / "sub.txt";
    // With -C 3 the subscriber leaves by itself after three messages, and -v puts the topic before
    // each payload. The trailing & makes the shell return at once, so the zero status checked next
    // says nothing about the subscription.
    const std::string sub = "timeout 10 mosquitto_sub " + base + " -i peer-sub -t 'peer/#' -q 2 -C 3 -v > " +
                            out.string() + " 2>&1 &";
    ASSERT_EQ(std::system(sub.c_str()), 0);
    ASSERT_TRUE(eventually([&] { return subscribed(broker, "peer-sub"); }));
    ASSERT_EQ(std::system(("timeout 10 mosquitto_pub " + base + " -t peer/a -m one -q 2").c_str()), 0);
    ASSERT_EQ(std::system(("timeout 10 mosquitto_pub " + base + " -t peer/b -m two -q 0").c_str()), 0);
    // The full text is 17 + 11 + 11 = 39 bytes and the first two lines make 28, so 31 is reached
    // only once the third line has begun. The wait for an empty client list then covers the
    // subscriber's departure.
    ASSERT_TRUE(eventually([&] { return hvx_test::read_text(out).size() >= 31; }));
    ASSERT_TRUE(eventually([&] { return broker.core().stats().clients.empty(); }));
    EXPECT_EQ(hvx_test::read_text(out), "peer/kept stored\npeer/a one\npeer/b two\n");
}

INSTANTIATE_TEST_SUITE_P(BothVersions, MosquittoClients, ::testing::Values("mqttv5", "mqttv311"));

// The list of received messages grows across both subscriber clients, so wait_for takes totals:
// entry 0 is the retained message, 1 to 3 the live ones, 4 and 5 those kept for the lost client.
// Loop threads fill it, hence the condition variable. The loop is stopped before the socket is
// closed, so that the old client cannot reconnect by itself.
constexpr const char* paho_script = R"PY(
import sys, time, threading
import paho.mqtt.client as mqtt

port = int(sys.argv[1]); v5 = sys.argv[2] == "5"
proto = mqtt.MQTTv5 if v5 else mqtt.MQTTv311
got = []; cond = threading.Condition()

def client(cid, clean):
    if v5:
        c = mqtt.Client(client_id=cid, protocol=proto)
    else:
        c = mqtt.Client(client_id=cid, protocol=proto, clean_session=clean)
    return c

def on_message(c, u, m):
    with cond:
        got.append((m.topic, m.payload.decode(), m.qos, m.retain)); cond.notify_all()

def wait_for(n):
    with cond:
        return cond.wait_for(lambda: len(got) >= n, timeout=5)

def connect(c, clean=True, expiry=None):
    acks = []
    c.on_connect = lambda *a: acks.append(a)
    if v5:
        from paho.mqtt.properties import Properties
        from paho.mqtt.packettypes import PacketTypes
        p = Properties(PacketTypes.CONNECT)
        if expiry is not None: p.SessionExpiryInterval = expiry
        c.connect("127.0.0.1", port, keepalive=30, clean_start=clean, properties=p)
    else:
        c.connect("127.0.0.1", port, keepalive=30)
    c.loop_start()
    for _ in range(500):
        if acks: break
        time.sleep(0.01)
    assert acks, "no CONNACK"
    return acks[0]

pub = client("paho-pub", True); connect(pub)
pub.publish("paho/kept", "r", qos=1, retain=True).wait_for_publish()

sub = client("paho-sub", False); sub.on_message = on_message
connect(sub, clean=True, expiry=300)
r = sub.subscribe([("paho/#", 2)]) ; time.sleep(0.2)
assert wait_for(1), "no retained message"
assert got[0] == ("paho/kept", "r", 1, True), got[0]
for q in (0, 1, 2):
    pub.publish("paho/q%d" % q, "m%d" % q, qos=q).wait_for_publish()
assert wait_for(4), got
assert sorted(got[1:]) == [("paho/q0", "m0", 0, False), ("paho/q1", "m1", 1, False), ("paho/q2", "m2", 2, False)], got

# The session survives a lost connection: QoS 1 and 2 wait for the client's return.
sub.loop_stop(); sub.socket().close()
time.sleep(0.3)
pub.publish("paho/later", "l1", qos=1).wait_for_publish()
pub.publish("paho/later2", "l2", qos=2).wait_for_publish()
sub2 = client("paho-sub", False); sub2.on_message = on_message
flags = connect(sub2, clean=False, expiry=300)[2]
present = flags.get("session present") if isinstance(flags, dict) else flags.session_present
assert present == 1, flags
assert wait_for(6), got
assert sorted(g[1] for g in got[4:]) == ["l1", "l2"], got
print("ok")
)PY";

class PahoClient : public ::testing::TestWithParam<const char*> {};

TEST_P(PahoClient, ConformancePass) {
    if (std::system("/usr/bin/python3 -c 'import paho.mqtt' 2> /dev/null") != 0) GTEST_SKIP() << "python3-paho-mqtt missing";
    RunningBroker broker;
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "pass.py", paho_script);
    const std::string out = hvx_test::command_output("timeout 30 /usr/bin/python3 " + (dir / "pass.py").string() + " " +
                                std::to_string(broker.port()) + " " + GetParam() + " 2>&1");
    // Standard error is folded into the output, so a failed Python assert shows up here with its
    // traceback.
    EXPECT_EQ(out, "ok\n");
}

// The script compares its argument with "5" and takes anything else as MQTT 3.1.1.
INSTANTIATE_TEST_SUITE_P(BothVersions, PahoClient, ::testing::Values("5", "311"));

}  // namespace
}  // namespace broker_test
