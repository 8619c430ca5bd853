/*
 * Takes the engine through one connection attempt without its surrounding session loop, and
 * supplies the brokers and certificates to try it against. SessionBench builds the shared
 * connection entry and the session that belongs to it; run_attempt then runs the attempt coroutine
 * on a private io_context and hands back its failure, if there was one. On the other side stand a
 * real mosquitto with a generated configuration, or a scripted broker that reads one packet, sends
 * fixed bytes and holds the connection for a set time.
 */
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/send_path.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <random>

extern char** environ;

namespace wire_test {
namespace {

// Stops at the first step that fails and leaves its reason in `out`, which stays empty after a
// clean run. The references must outlive the coroutine, so the caller keeps their targets in its
// own frame while the context runs.
asio::awaitable<void> attempt(session::Session& s, const WhileUp& while_up, std::optional<Failure>& out) {
    auto link = co_await connect_transport(s);
    if (!link) {
        out = std::move(link.error());
        co_return;
    }
    bool was_up = false;
    auto failed = co_await connect_session(s, *link, was_up);
    if (failed) {
        out = std::move(failed);
        co_return;
    }
    if (while_up) {
        auto during = co_await while_up(s, *link);
        if (during) {
            out = std::move(during);
            co_return;
        }
    }
    // DISCONNECT goes out before the stream is shut down; a broker that sees the stream end
    // without it treats the connection as lost and publishes the will.
    auto sent = co_await session::send_packet(s, *link, mqtt_core::Packet{mqtt_core::Disconnect{}});
    if (!sent) {
        out = std::move(sent.error());
        co_return;
    }
    co_await link->transport.shutdown_send();
}

// Returns a whole packet or nothing: a stream that ends or stays silent for 5 s halfway gives an
// empty vector. Reading byte by byte takes nothing beyond the packet's end.
std::vector<std::uint8_t> read_one_packet(int fd) {
    std::vector<std::uint8_t> p;
    auto read_byte = [&](std::uint8_t& b) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 5000) != 1) return false;
        return ::read(fd, &b, 1) == 1;
    };
    std::uint8_t b = 0;
    if (!read_byte(b)) return p;
    p.push_back(b);
    std::size_t remaining = 0;
    for (int i = 0; i < 4; ++i) {
        if (!read_byte(b)) return {};
        p.push_back(b);
        // Seven bits per byte, lowest first: 0x80 0x01 is 0 + (1 << 7) = 128.
        remaining |= static_cast<std::size_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    for (std::size_t i = 0; i < remaining; ++i) {
        if (!read_byte(b)) return {};
        p.push_back(b);
    }
    return p;
}

}  // namespace

// Gives the program's exit code, or -1 when it could not be started or was ended by a signal. Its
// output is discarded.
int run_program(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    // argv needs writable strings, so the pointers lead into `copy`, which must not change until
    // the spawn has returned.
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SessionBench::SessionBench(SessionSettings settings, EngineLimits limits) {
    auto [tx, rx] = hvx_core::channel<SessionCommand>();
    commands = std::move(tx);
    std::uint64_t generation = 0;
    shared->write([&](shared::State& s) {
        ConnState c;
        c.conn_id = settings.conn_id;
        // The entry and the session get the same fresh generation number, which is carried out of
        // the lambda for the session's constructor below.
        c.generation = generation = ++s.last_generation;
        c.max_packets = limits.packets_kept;
        c.max_requests = limits.requests_kept;
        c.mqtt5 = settings.mqtt5();
        c.tls = settings.tls != nullptr;
        for (const auto& sub : settings.initial_subs) c.subscriptions.push_back(SubscriptionItem{{}, {}, sub.filter, sub.id, sub.opts, 0, {}, {}});
        s.conns.push_back(std::move(c));
    });
    // Copied before `settings` is moved into the session on the next step.
    const auto subs = settings.initial_subs;
    session.emplace(std::move(settings), generation, shared, std::make_shared<const EngineLimits>(limits), std::move(rx));
    session->subs = subs;
}

ConnState SessionBench::state() const {
    // Hands out a copy made inside the read, so the caller can inspect it while the shared state
    // goes on changing.
    return shared->read([&](const shared::State& s) { return s.conns.front(); });
}

// `prepare` gets the session before any connecting starts, and the state is taken only after the
// attempt has returned.
AttemptResult run_attempt(SessionSettings settings, WhileUp while_up, const std::function<void(session::Session&)>& prepare) {
    SessionBench bench(std::move(settings));
    if (prepare) prepare(*bench.session);
    AttemptResult result;
    result.failure = run_attempt(bench, std::move(while_up));
    result.state = bench.state();
    return result;
}

std::optional<Failure> run_attempt(SessionBench& bench, WhileUp while_up) {
    asio::io_context context(1);
    std::optional<Failure> failure;
    asio::co_spawn(context, attempt(*bench.session, while_up, failure), asio::detached);
    // Returns as soon as the coroutine leaves no more work, and after 30 s at the latest, so a
    // hanging broker cannot block the test run.
    context.run_for(std::chrono::seconds(30));
    return failure;
}

SessionSettings plain_settings(std::uint16_t port, mqtt_core::Version version) {
    SessionSettings s;
    s.conn_id = "c1";
    s.name = "test broker";
    s.host = "127.0.0.1";
    s.port = port;
    s.version = version;
    s.client_id = "hvx-wire-test";
    s.connect_timeout_ms = 5000;
    return s;
}

TestPki::TestPki() {
    std::random_device random;
    passphrase_ = "pp-" + std::to_string(random()) + std::to_string(random());
    const auto p = [&](std::string_view name) { return (dir_ / name).string(); };
    // Names both the address and the host name, so the server certificate matches whichever of the
    // two a test connects to.
    hvx_test::write_text(dir_ / "server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    hvx_test::write_text(dir_ / "client.ext", "extendedKeyUsage=clientAuth\n");
    // The order matters: the CA must exist before it signs the server and client requests, and the
    // client key before its two encrypted copies, which share one passphrase. The other CA signs
    // nothing here, so the server certificate does not verify against it.
    const std::vector<std::vector<std::string>> steps{
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", p("ca.key"),
         "-out", p("ca.crt"), "-days", "2", "-subj", "/O=Halvex test/CN=Test CA"},
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         p("other-ca.key"), "-out", p("other-ca.crt"), "-days", "2", "-subj", "/CN=Other CA"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", p("server.key"),
         "-out", p("server.csr"), "-subj", "/CN=localhost"},
        {"openssl", "x509", "-req", "-in", p("server.csr"), "-CA", p("ca.crt"), "-CAkey", p("ca.key"), "-CAcreateserial",
         "-out", p("server.crt"), "-days", "2", "-extfile", p("server.ext")},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", p("client.key"), "-out", p("client.csr"), "-subj",
         "/CN=hvx-client"},
        {"openssl", "x509", "-req", "-in", p("client.csr"), "-CA", p("ca.crt"), "-CAkey", p("ca.key"), "-CAcreateserial",
         "-out", p("client.crt"), "-days", "2", "-extfile", p("client.ext")},
        {"openssl", "pkcs8", "-topk8", "-in", p("client.key"), "-out", p("client-pkcs8.key"), "-passout",
         "pass:" + passphrase_},
        {"openssl", "rsa", "-in", p("client.key"), "-aes256", "-traditional", "-out", p("client-legacy.key"), "-passout",
         "pass:" + passphrase_},
    };
    for (const auto& step : steps)
        if (run_program(step) != 0) return;
    ok_ = true;
}

bool have_mosquitto() { return ::access("/usr/sbin/mosquitto", X_OK) == 0; }

namespace {

// Started as root, mosquitto drops to its own user, which cannot read the test's private folder:
// it keeps the user that started it instead (the option does nothing for anyone else).
std::string mosquitto_config(std::uint16_t port, const std::string& extra) {
    // A user id without a passwd entry gives null; the configuration then has no user line.
    const passwd* me = ::getpwuid(::geteuid());
    const std::string user = me ? std::string("user ") + me->pw_name + "\n" : std::string();
    // `extra` comes after the listener line because, with per_listener_settings on, mosquitto
    // applies such options to the listener declared last.
    return user + "per_listener_settings true\nlistener " + std::to_string(port) + " 127.0.0.1\npersistence false\n" +
           extra;
}

}  // namespace

Mosquitto::Mosquitto(std::string extra)
    : broker_([extra = std::move(extra)](std::uint16_t port) { return mosquitto_config(port, extra); }) {}

ScriptedBroker::ScriptedBroker(std::vector<std::uint8_t> answer, int hold_ms) {
    // Listening starts before the thread does, so the port is known and clients can connect once
    // the constructor returns.
    listener_ = hvx_test::listen_on_loopback(1);
    port_ = hvx_test::local_port(listener_);
    thread_ = std::thread([this, answer = std::move(answer), hold_ms] {
        pollfd pfd{listener_, POLLIN, 0};
        // The wait is bounded so that the join in the destructor ends even when no client
        // connects.
        if (::poll(&pfd, 1, 10000) != 1) return;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        received_ = read_one_packet(fd);
        // An empty answer plays a broker that accepts the connection and stays silent.
        if (!answer.empty()) (void)::write(fd, answer.data(), answer.size());
        pollfd peer{fd, POLLIN, 0};
        std::uint8_t sink[256];
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold_ms);
        // Drains what the client sends until it closes or `hold_ms` has passed. Closing with
        // unread bytes would send a reset, which can cost the client an answer it has not read
        // yet.
        while (std::chrono::steady_clock::now() < until && ::poll(&peer, 1, 50) >= 0) {
            if ((peer.revents & POLLIN) && ::read(fd, sink, sizeof sink) <= 0) break;
        }
        ::close(fd);
    });
}

ScriptedBroker::~ScriptedBroker() {
    // The thread uses the listener, so it must finish before the descriptor is closed.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

// `received_` has no lock; joining first is what makes reading it sound. The call therefore waits
// out the hold time as well, and a second call returns the same bytes at once.
std::vector<std::uint8_t> ScriptedBroker::received() {
    if (thread_.joinable()) thread_.join();
    return received_;
}

}  // namespace wire_test
