// Fixtures for the tests of the broker wire: one session attempt run to its end on a runtime of the
// test's own, a mosquitto broker started on a loopback port with a generated configuration, a test
// certificate authority made at run time with the openssl command line (no key is ever kept in the
// repository), and a scripted broker that answers a CONNECT with bytes the test chooses.
#pragma once

#include <mqtt_engine/connect.hpp>
#include <mqtt_engine/session.hpp>
#include <mqtt_engine/transport.hpp>

#include <hvx_test/mosquitto_process.hpp>
#include <hvx_test/support.hpp>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wire_test {

using namespace mqtt_engine;

// Runs a program with its arguments (no shell) and waits for it; its exit status.
int run_program(const std::vector<std::string>& args);

// The session record of a connection whose shared entry exists.
struct SessionBench {
    explicit SessionBench(SessionSettings settings, EngineLimits limits = {});
    std::shared_ptr<shared::EngineShared> shared = std::make_shared<shared::EngineShared>();
    hvx_core::Sender<SessionCommand> commands;
    std::optional<session::Session> session;
    ConnState state() const;
};

// What one attempt gave.
struct AttemptResult {
    std::optional<Failure> failure;  // none: connected, CONNACK accepted, DISCONNECT sent
    ConnState state;
};

// Opens the transport, sends CONNECT, applies CONNACK, runs `while_up` (when given), sends
// DISCONNECT and closes.
using WhileUp = std::function<asio::awaitable<std::optional<Failure>>(session::Session&, Connection&)>;
// `prepare` changes the fresh session record first (publishes in flight from an earlier connection).
AttemptResult run_attempt(SessionSettings settings, WhileUp while_up = {},
                          const std::function<void(session::Session&)>& prepare = {});
// One more attempt of the bench's session, into the same shared entry, as a reconnect makes it; its
// failure, none when it connected.
std::optional<Failure> run_attempt(SessionBench& bench, WhileUp while_up = {});

SessionSettings plain_settings(std::uint16_t port, mqtt_core::Version version = mqtt_core::Version::V5);

// A test PKI: a CA, a server certificate for 127.0.0.1 and "localhost", a client certificate with its
// key plain (PKCS#8), encrypted as PKCS#8 and as a legacy PEM key; and an unrelated second CA.
class TestPki {
public:
    TestPki();
    bool ok() const { return ok_; }
    std::filesystem::path file(std::string_view name) const { return dir_ / name; }
    const std::string& passphrase() const { return passphrase_; }

private:
    hvx_test::TempDir dir_;
    std::string passphrase_;
    bool ok_ = false;
};

// mosquitto listening on 127.0.0.1 with `extra` configuration lines for its listener.
class Mosquitto {
public:
    explicit Mosquitto(std::string extra = {});
    bool running() const { return broker_.running(); }
    std::uint16_t port() const { return broker_.port(); }
    // Kills the broker (SIGKILL: no clean goodbye to its clients) and waits for it.
    void kill() { broker_.kill(); }
    // Starts it again with the same configuration on the same port; true once it listens.
    bool start() { return broker_.restart(); }
    // What it logged (why it did not start).
    std::string log() const { return broker_.log(); }

private:
    hvx_test::MosquittoProcess broker_;
};

bool have_mosquitto();

// Accepts one connection on 127.0.0.1, reads one packet (the CONNECT), writes `answer`, then keeps
// the connection open until the client closes it or `hold_ms` passed.
class ScriptedBroker {
public:
    explicit ScriptedBroker(std::vector<std::uint8_t> answer, int hold_ms = 3000);
    ~ScriptedBroker();
    std::uint16_t port() const { return port_; }
    // The CONNECT as received.
    std::vector<std::uint8_t> received();

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<std::uint8_t> received_;
    std::thread thread_;
};

}  // namespace wire_test
