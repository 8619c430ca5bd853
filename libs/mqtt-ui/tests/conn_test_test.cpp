// The connection dialog's test: what it sends, how it reads the engine's entry, and its outcomes
// against a real mosquitto on loopback.
#include <mqtt_ui/connection_dialog/test.hpp>
#include <mqtt_ui/plugin/session_config.hpp>

#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/session_task.hpp>
#include <mqtt_engine/tls_config.hpp>

#include <mqtt_core/encode.hpp>

#include <mqtt_ui_testing/wall_clock.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using namespace mqtt_ui;
using namespace mqtt_ui::store;
using namespace mqtt_ui::connection_dialog;
using mqtt_engine::ConnState;
using mqtt_engine::EngineCommand;
using connection_dialog::NewConnForm;

// Checks the connection dialog's test from the form to its outcome. start_test either queues a
// StartSession command or puts a failure in the form, judge_test reads the engine's entry and
// gives an outcome or nothing while it waits, and watch_test stores that outcome and queues a
// CloseSession. The caller owns the queue and the counter for session ids, and passes both in on
// every start. The earlier tests fill in queues and entries by hand, while the LiveTest fixture
// moves the same calls through a running engine and a broker.
NewConnForm form_for(std::string url) {
    NewConnForm f = connection_dialog::default_form("bench");
    f.name = "Test broker";
    f.url = std::move(url);
    return f;
}

// The reference points into the queue, so it must not be used after another command is pushed,
// which may move the elements. An empty queue throws from at(), and a first command of another
// kind throws from std::get.
const mqtt_engine::SessionSettings& started(const std::vector<EngineCommand>& queue) {
    return std::get<EngineCommand::StartSession>(queue.at(0).value).settings;
}

using mqtt_ui_test::wall_ms;

TEST(ConnTest, TheTestSessionLeavesNothingBehindOnTheBroker) {
    NewConnForm f = form_for("mqtt://127.0.0.1:1883");
    // The will and the host id are filled in so that their absence from the settings below shows
    // start_test leaving them out, not a form that never had them.
    f.will_on = true;
    f.will_topic = "me/status";
    f.primary_host = true;
    f.host_id = "scada";
    std::uint64_t next = 7;
    std::vector<EngineCommand> queue;
    // The counter stands at 7 and the clock at 1000 ms. The session becomes "test:7", the counter
    // moves on to 8, and the form remembers both the id and the start time.
    start_test(f, {}, {}, {}, next, 1000, queue);
    ASSERT_EQ(queue.size(), 1u);
    const auto& s = started(queue);
    EXPECT_EQ(s.conn_id, "test:7");
    EXPECT_FALSE(s.reconnect);
    EXPECT_TRUE(s.initial_subs.empty()) << "the form's '#' is not subscribed";
    EXPECT_FALSE(s.will);
    EXPECT_FALSE(s.sparkplug_host_id) << "no retained STATE birth from a test";
    EXPECT_EQ(f.test, ConnectionTest(TestRunning{"test:7", 1000}));

    // A second test takes the next id.
    start_test(f, {}, {}, {}, next, 2000, queue);
    // The queue was not emptied, so the second command is at index 1. It is read from the queue
    // again because the push may have invalidated the reference `s` above.
    EXPECT_EQ(std::get<EngineCommand::StartSession>(queue.at(1).value).settings.conn_id, "test:8");
    EXPECT_EQ(next, 9u);
}

TEST(ConnTest, RefusalsAndProblemsSendNothing) {
    std::uint64_t next = 1;
    std::vector<EngineCommand> queue;
    NewConnForm unverified = form_for("mqtts://127.0.0.1:8883");
    unverified.identity = connection_dialog::identity_username;
    // A user name login over TLS without verification is refused before an id is taken, so the
    // counter still stands at 1 afterwards.
    unverified.tls_verify = false;
    start_test(unverified, {}, {}, {}, next, 0, queue);
    EXPECT_EQ(unverified.test, ConnectionTest(TestFailed{"Not sent: the broker certificate is not verified",
                                                         "turn verification on or trust its CA"}));

    NewConnForm live = form_for("mqtt://127.0.0.1:1883");
    live.identity = connection_dialog::identity_username;
    live.safety = Safety::Live;
    start_test(live, {}, {}, {}, next, 0, queue);
    EXPECT_EQ(std::get<TestFailed>(live.test).message, "Not sent: a password over plain TCP to a live plant");

    // This form has no login set and gets past the guard, so it takes id 1 before the URL is found
    // unusable. That is why the counter ends at 2 while the queue stays empty.
    NewConnForm bad_url = form_for("mqtt://user@host");
    start_test(bad_url, {}, {}, {}, next, 0, queue);
    EXPECT_EQ(bad_url.test,
              ConnectionTest(TestFailed{"Leave the user name and password out of the URL: set them in the connection's login", ""}));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(next, 2u) << "only a test that got past the guard took an id";
}

TEST(ConnTest, AnEditedConnectionIsTestedWithItsCachedPassword) {
    Profile saved;
    saved.id = "line-a";
    saved.url = "mqtt://127.0.0.1:1883";
    saved.identity = Username{"ops"};
    NewConnForm f = connection_dialog::form_from_profile(saved);
    plugin::SecretCache cache;
    // The cache is keyed by the id of the saved connection, the same "line-a" that the form was
    // made from.
    cache.emplace("line-a", hvx_core::Secret("cached"));
    std::uint64_t next = 1;
    std::vector<EngineCommand> queue;
    start_test(f, {saved}, {}, cache, next, 0, queue);
    ASSERT_TRUE(started(queue).password);
    EXPECT_EQ(started(queue).password->reveal(), "cached");

    // A password typed into the form wins over the cached one, so a new password can be tried
    // before it is saved.
    f.password = "typed";
    start_test(f, {saved}, {}, cache, next, 0, queue);
    EXPECT_EQ(std::get<EngineCommand::StartSession>(queue.at(1).value).settings.password->reveal(), "typed");

    // This form has the same broker and the same kind of login but does not come from the saved
    // connection. It must start without a password, although the cache holds one for that address.
    NewConnForm fresh = form_for("mqtt://127.0.0.1:1883");
    fresh.identity = connection_dialog::identity_username;
    start_test(fresh, {saved}, {}, cache, next, 0, queue);
    EXPECT_FALSE(std::get<EngineCommand::StartSession>(queue.at(2).value).settings.password);
}

TEST(ConnTest, AClientIdentifierInUseOnTheSameBrokerIsNotTested) {
    NewConnForm saved_form = form_for("mqtt://127.0.0.1:1883");
    saved_form.name = "Line A";
    saved_form.client_id = "live-a";
    // The profile gets the id "c1", the only one that the lookup below reports as holding a
    // session. A refusal needs both the matching profile and that answer.
    const Profile saved = connection_dialog::build_profile(saved_form, "c1", nullptr);
    const SessionLookup c1_up = [](std::string_view id) { return id == "c1"; };
    const ConnectionTest refused = TestFailed{"Not sent: Line A is connected with this client identifier",
                                              "the broker would end its session; disconnect it first or test with another identifier"};
    struct Case {
        std::string url;
        std::string client_id;
        SessionLookup held;
        bool sent;
    };
    const Case cases[] = {
        {"mqtt://127.0.0.1:1883", "live-a", c1_up, false},
        {"tcp://127.0.0.1:1883/", " live-a ", c1_up, false},
        {"mqtt://127.0.0.1:1884", "live-a", c1_up, true},
        {"mqtt://127.0.0.2:1883", "live-a", c1_up, true},
        {"mqtt://127.0.0.1:1883", "live-b", c1_up, true},
        {"mqtt://127.0.0.1:1883", "", c1_up, true},
        {"mqtt://127.0.0.1:1883", "live-a", [](std::string_view) { return false; }, true},
    };
    for (const auto& c : cases) {
        NewConnForm f = form_for(c.url);
        f.client_id = c.client_id;
        // Each row gets its own counter and queue, so the size and the id checked below belong to
        // that row alone.
        std::uint64_t next = 1;
        std::vector<EngineCommand> queue;
        start_test(f, {saved}, c.held, {}, next, 0, queue);
        EXPECT_EQ(queue.size(), c.sent ? 1u : 0u) << c.url << " " << c.client_id;
        if (!c.sent) {
            EXPECT_EQ(f.test, refused) << c.url;
            EXPECT_EQ(next, 1u) << "a refused test takes no id";
        }
    }
}

TEST(ConnTest, OnlyADisconnectedOrFailedSessionLeavesItsIdentifierFree) {
    // A null entry stands for a connection the engine knows nothing about, which holds no
    // identifier.
    EXPECT_FALSE(holds_session(nullptr));
    // Reconnecting counts as held even though the link is down at that moment, just like
    // Connecting. Only the two states in which the session has ended give the identifier up.
    const std::pair<mqtt_engine::SessionStatus, bool> cases[] = {
        {{mqtt_engine::SessionStatus::Connecting{}}, true},
        {{mqtt_engine::SessionStatus::Up{}}, true},
        {{mqtt_engine::SessionStatus::Reconnecting{}}, true},
        {{mqtt_engine::SessionStatus::Disconnected{}}, false},
        {{mqtt_engine::SessionStatus::Failed{}}, false},
    };
    for (const auto& [status, held] : cases) {
        ConnState entry;
        entry.status = status;
        EXPECT_EQ(holds_session(&entry), held) << status.value.index();
    }
}

TEST(ConnTest, JudgingTheEngineEntry) {
    // The test started at 50,000 ms, and the times passed to judge_test below are measured against
    // that.
    const TestRunning running{"test:1", 50'000};
    EXPECT_FALSE(judge_test(running, nullptr, 99'000)) << "no entry yet: still waiting";

    ConnState entry;
    entry.url = "mqtt://127.0.0.1:1883";
    entry.mqtt5 = true;
    entry.status.value = mqtt_engine::SessionStatus::Connecting{};
    // The limit is exclusive: 62,000 - 50,000 = 12,000 ms still waits, and one millisecond more
    // gives the failure with the entry's URL as its detail.
    EXPECT_FALSE(judge_test(running, &entry, 62'000)) << "12,000 ms is not yet past the watch";
    EXPECT_EQ(judge_test(running, &entry, 62'001), ConnectionTest(TestFailed{"No CONNACK in 12 s", "mqtt://127.0.0.1:1883"}));

    // A failed entry settles the test at once, long before the 12 s are over. Without a recorded
    // failure the message is a general one; with one, its text is used.
    entry.status.value = mqtt_engine::SessionStatus::Failed{};
    EXPECT_EQ(judge_test(running, &entry, 51'000), ConnectionTest(TestFailed{"Not connected", "mqtt://127.0.0.1:1883"}));
    entry.last_failure = mqtt_engine::Failure{"127.0.0.1:1883: Connection refused"};
    EXPECT_EQ(std::get<TestFailed>(*judge_test(running, &entry, 51'000)).message, "127.0.0.1:1883: Connection refused");

    // Up: the CONNACK from the packet log, its properties as rows.
    mqtt_core::ConnAck ack;
    ack.session_present = true;
    ack.props.push_back(mqtt_core::ReceiveMaximum{20});
    ack.props.push_back(mqtt_core::AssignedClientIdentifier{"auto-1"});
    // Encoded as MQTT 5 because the two properties do not exist in 3.1.1. The same bytes go into
    // the packet log below and must come back unchanged in the answer.
    const auto bytes = mqtt_core::encode_packet(mqtt_core::Packet{ack}, mqtt_core::Version::V5);
    ASSERT_TRUE(bytes);
    mqtt_engine::PacketRecord connect_row;
    connect_row.outbound = true;
    connect_row.packet_type = 1;
    // The time in the headline runs from the CONNECT row to the CONNACK row, 50,024 - 50,010 = 14
    // ms. Counted from the start of the test it would be 24 ms.
    connect_row.time_ms = 50'010;
    mqtt_engine::PacketRecord connack_row;
    connack_row.packet_type = 2;
    connack_row.bytes = *bytes;
    connack_row.time_ms = 50'024;
    entry.packets = {connect_row, connack_row};
    entry.status.value = mqtt_engine::SessionStatus::Up{};
    entry.negotiated = mqtt_engine::Negotiated{};
    // The keep alive is set only here and not among the CONNACK's properties, so "keep alive 60 s"
    // in the detail has to come from the negotiated values. The assigned identifier is the
    // reverse: it is only in the packet.
    entry.negotiated->keep_alive_s = 60;
    entry.negotiated->receive_maximum = 20;
    const auto outcome = judge_test(running, &entry, 51'000);
    ASSERT_TRUE(outcome);
    const auto& answer = std::get<TestAnswered>(*outcome);
    EXPECT_EQ(answer.headline, "CONNACK 0x00 Success in 14 ms");
    EXPECT_EQ(answer.detail, "session present 1 · keep alive 60 s · Receive Maximum 20 · auto-1");
    EXPECT_EQ(answer.connack, *bytes);
    // The rows hold the two properties in the order they have in the packet; session present is a
    // flag of the CONNACK and gets no row.
    ASSERT_EQ(answer.rows.size(), 2u);
    EXPECT_EQ(answer.rows[0].first, "Receive Maximum");
    EXPECT_EQ(answer.rows[1].first, "Assigned Client Identifier");
}

TEST(ConnTest, WatchingForgetsTheSessionOnceItHasAnOutcome) {
    NewConnForm f = form_for("mqtt://127.0.0.1:1883");
    // The running state is set by hand, so no start command is in the queue and the first one to
    // appear is the CloseSession.
    f.test = TestRunning{"test:3", 0};
    std::vector<EngineCommand> queue;
    // A judge that returns nothing keeps the test running: watch_test answers true and queues no
    // command.
    EXPECT_TRUE(watch_test(f, [](const TestRunning&) { return std::nullopt; }, queue));
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(watch_test(f, [](const TestRunning&) { return ConnectionTest(TestFailed{"x", ""}); }, queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(std::get<EngineCommand::CloseSession>(queue[0].value).id, "test:3");
    // The outcome stored by the previous call has replaced the running state, so watch_test
    // returns false without needing a judge, and an empty one will do.
    EXPECT_FALSE(watch_test(f, {}, queue)) << "nothing runs any more";
}

// A real engine with the real session task, as the plug-in starts it.
class LiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use `engine`
        // without checking that it is set.
        if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
        mqtt_engine::engine::StartInputs inputs;
        inputs.session_task = mqtt_engine::session::run_session;
        auto handle = mqtt_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(handle) << handle.error();
        engine.emplace(std::move(*handle));
    }

    // Whether the engine's session of a connection holds its client identifier, as the dialog reads it.
    bool held(std::string_view conn_id) {
        // The entry found in the state is used only inside the callback, and just the bool leaves
        // it. No pointer into the shared state outlives the read.
        return engine->shared()->read([&](const mqtt_engine::shared::State& s) { return holds_session(s.find(conn_id)); });
    }

    // Runs a test of the form to its outcome as the dialog does, frame by frame, beside the saved
    // connections `profiles`.
    ConnectionTest run(NewConnForm& form, const std::vector<Profile>& profiles = {}) {
        std::vector<EngineCommand> queue;
        // A refused form leaves the queue empty and the form already settled. The loop then ends
        // in its first round and `sent` does not grow.
        start_test(form, profiles, [&](std::string_view id) { return held(id); }, {}, next, wall_ms(), queue);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            // Counted before the commands are moved out. The clear() below then drops the
            // moved-from elements, so the next round sends only what watch_test adds.
            sent += queue.size();
            for (auto& c : queue) engine->send(std::move(c));
            queue.clear();
            const bool waiting = watch_test(
                form,
                [&](const TestRunning& r) {
                    // The entry is judged inside the read, because the pointer from find() is not
                    // to be kept. It is null until the engine has an entry, which judge_test takes
                    // as still waiting.
                    return engine->shared()->read([&](const mqtt_engine::shared::State& s) {
                        return judge_test(r, s.find(r.session), wall_ms());
                    });
                },
                queue);
            if (!waiting) break;
            // The 20 s are longer than the 12 s after which judge_test gives up by itself, so this
            // return is reached only when the test does not settle at all.
            if (std::chrono::steady_clock::now() > deadline) return TestFailed{"the test never settled", ""};
            // Wakes on a change of the engine's state, and after 100 ms at the latest, so that the
            // time limits are checked even when nothing changes.
            engine->shared()->changed.wait_for(100ms);
        }
        // The round that settles the test leaves the loop with the CloseSession still in the
        // queue. It is sent here; otherwise the engine would keep the test's entry.
        for (auto& c : queue) engine->send(std::move(c));
        return form.test;
    }

    // The status of a connection's entry (disconnected without one).
    mqtt_engine::SessionStatus status_of(std::string_view conn_id) {
        return engine->shared()->read([&](const mqtt_engine::shared::State& s) {
            const ConnState* entry = s.find(conn_id);
            return entry ? entry->status : mqtt_engine::SessionStatus{mqtt_engine::SessionStatus::Disconnected{}};
        });
    }

    // True once the connection's status is `wanted`, false after 20 s.
    bool reaches(std::string_view conn_id, const mqtt_engine::SessionStatus& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The status is read afresh each round, and the wait is bounded, so a change that falls
        // between the read and the wait delays the answer by 100 ms at most.
        while (status_of(conn_id) != wanted) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine->shared()->changed.wait_for(100ms);
        }
        return true;
    }

    // Optional because the handle comes from start(), which can fail, and is there only once SetUp
    // has succeeded.
    std::optional<mqtt_engine::engine::EngineHandle> engine;
    // Lives as long as the fixture, so two runs in one test body get different session ids and the
    // second cannot be judged by the first one's entry.
    std::uint64_t next = 1;
    std::size_t sent = 0;  // commands that `run` sent to the engine
};

TEST_F(LiveTest, AcceptedAndBadPasswordAgainstMosquitto) {
    // Declared before the broker and so destroyed after it: the password file stays in place as
    // long as the broker runs.
    hvx_test::TempDir dir;
    const auto file = dir / "passwords";
    ASSERT_EQ(wire_test::run_program({"mosquitto_passwd", "-b", "-c", file.string(), "alice", "right-pw"}), 0);
    wire_test::Mosquitto broker("allow_anonymous false\npassword_file " + file.string() + "\n");
    ASSERT_TRUE(broker.running());

    NewConnForm f = form_for("mqtt://127.0.0.1:" + std::to_string(broker.port()));
    f.identity = connection_dialog::identity_username;
    f.user = "alice";
    f.password = "right-pw";
    const ConnectionTest accepted = run(f);
    ASSERT_TRUE(std::holds_alternative<TestAnswered>(accepted)) << std::get<TestFailed>(accepted).message;
    const auto& answer = std::get<TestAnswered>(accepted);
    EXPECT_TRUE(answer.headline.starts_with("CONNACK 0x00 Success in ")) << answer.headline;
    EXPECT_TRUE(answer.detail.starts_with("session present 0")) << answer.detail;
    ASSERT_FALSE(answer.connack.empty());
    // The high four bits of the first byte are the packet type, 2 for CONNACK, and the low four
    // are zero.
    EXPECT_EQ(answer.connack[0], 0x20) << "the CONNACK as it came off the wire";

    // The same form is run again. start_test replaces the outcome of the first run, so only the
    // password differs between the two.
    f.password = "wrong-pw";
    const ConnectionTest refused = run(f);
    ASSERT_TRUE(std::holds_alternative<TestFailed>(refused));
    // mosquitto answers a wrong password with 0x87 Not authorized (0x86 on some versions).
    EXPECT_TRUE(std::get<TestFailed>(refused).message.starts_with("CONNACK 0x8")) << std::get<TestFailed>(refused).message;
    EXPECT_EQ(std::get<TestFailed>(refused).detail, "mqtt://127.0.0.1:" + std::to_string(broker.port()));

    // Every test session is forgotten: the engine drops their entries.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Closing a session is only a command to the engine and takes effect later, so the entries are
    // waited for instead of being checked right after the run.
    auto any_left = [&] { return engine->shared()->read([](const mqtt_engine::shared::State& s) { return !s.conns.empty(); }); };
    while (any_left() && std::chrono::steady_clock::now() < deadline) engine->shared()->changed.wait_for(100ms);
    EXPECT_FALSE(any_left());
}

TEST_F(LiveTest, TestingTheClientIdentifierOfALiveSessionLeavesTheSessionUp) {
    wire_test::Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    NewConnForm saved_form = form_for("mqtt://127.0.0.1:" + std::to_string(broker.port()));
    saved_form.name = "Line A";
    saved_form.client_id = "live-a";
    const Profile c1 = connection_dialog::build_profile(saved_form, "c1", nullptr);
    auto settings = plugin::validate_profile(c1);
    ASSERT_TRUE(settings) << settings.error();
    // Started directly under the id "c1" and not through run(), so this is an ordinary session and
    // `sent` stays at 0 for the check below.
    engine->send(EngineCommand{EngineCommand::StartSession{std::move(*settings)}});
    const mqtt_engine::SessionStatus up{mqtt_engine::SessionStatus::Up{}};
    // The session must be up before the dialog's test starts, because the refusal depends on the
    // engine's entry for "c1" holding the identifier.
    ASSERT_TRUE(reaches("c1", up));

    // The form comes from the very connection that is up. Editing a connection does not exempt it:
    // an MQTT broker ends the older session when a second client arrives with the same identifier.
    NewConnForm edit = connection_dialog::form_from_profile(c1);
    const ConnectionTest refused = run(edit, {c1});
    EXPECT_EQ(refused, ConnectionTest(TestFailed{"Not sent: Line A is connected with this client identifier",
                                                 "the broker would end its session; disconnect it first or test with another identifier"}));
    EXPECT_EQ(sent, 0u) << "nothing was sent";
    EXPECT_EQ(status_of("c1"), up);

    // Another identifier on the same broker is tested as before, beside the live session.
    edit.client_id = "test-b";
    const ConnectionTest answered = run(edit, {c1});
    ASSERT_TRUE(std::holds_alternative<TestAnswered>(answered)) << std::get<TestFailed>(answered).message;
    EXPECT_TRUE(std::get<TestAnswered>(answered).headline.starts_with("CONNACK 0x00 Success in "));
    // The live session must outlast a real test on the same broker, including the closing of that
    // test's session.
    EXPECT_EQ(status_of("c1"), up);
}

TEST_F(LiveTest, ABrokerCertificateThatIsNotTrustedFailsTheTest) {
    wire_test::TestPki pki;
    ASSERT_TRUE(pki.ok());
    wire_test::Mosquitto broker("allow_anonymous true\ncafile " + pki.file("ca.crt").string() + "\ncertfile " +
                                pki.file("server.crt").string() + "\nkeyfile " + pki.file("server.key").string() + "\n");
    ASSERT_TRUE(broker.running());
    // These are the variables OpenSSL reads for its default certificates. With the file pointing
    // nowhere and the folder unset, the certificates configured on the machine cannot decide the
    // outcome.
    hvx_test::ScopedEnv bundle("SSL_CERT_FILE", "/nonexistent/bundle.pem");
    hvx_test::ScopedEnv folder("SSL_CERT_DIR", std::nullopt);

    NewConnForm f = form_for("mqtts://127.0.0.1:" + std::to_string(broker.port()));
    const ConnectionTest untrusted = run(f);
    ASSERT_TRUE(std::holds_alternative<TestFailed>(untrusted));
    // Only the word "certificate" is looked for, which ties the failure to TLS and not to a
    // refused connection, without fixing the full wording.
    EXPECT_NE(std::get<TestFailed>(untrusted).message.find("certificate"), std::string::npos)
        << std::get<TestFailed>(untrusted).message;

    // Trusting its CA in the form makes the same broker answer.
    f.ca = pki.file("ca.crt").string();
    const ConnectionTest trusted = run(f);
    ASSERT_TRUE(std::holds_alternative<TestAnswered>(trusted)) << std::get<TestFailed>(trusted).message;
}

}  // namespace
