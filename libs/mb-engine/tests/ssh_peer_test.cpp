// Tunnels through a real OpenSSH bastion on loopback: first contact and acceptance, a wrong
// password, a changed host key, PermitOpen refusing the target, a bastion that never answers,
// key files with and without their passphrase, Modbus polled through the tunnel by the engine, and
// the engine's connect to a bastion whose key is not trusted yet.
#include "bastion.hpp"
#include "sim_engine_fixture.hpp"

#include <mb_engine/engine.hpp>
#include <mb_engine/ssh/host_keys.hpp>
#include <mb_engine/ssh/tunnel.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace ssh_test;
using namespace std::chrono_literals;
using mb_engine::ssh::SecretSource;
using mb_engine::ssh::Target;
using mb_engine::ssh::TestOutcome;

// A TCP listener on loopback that the bastion may dial (PermitOpen names it).
class Device {
public:
    // Port 0 asks the system for a free port, which port() reads back. This constructor also binds
    // and listens, so the kernel completes incoming connections although nothing here accepts
    // them; that is enough for a forwarded channel to open.
    Device() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {}
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    // The acceptor is built from this context and must go before it, so io_ stays declared first.
    // It is never run, since no asynchronous work is started on it.
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
};

// One device and one bastion serve the whole suite, while each test gets a fixture of its own with
// a fresh temporary folder. Every test therefore starts with no pinned host key, and a pin written
// by one cannot reach the next. The usual path is profile, then target(), then test(), whose
// outcome is compared as text.
class Tunnel : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The device comes first because the bastion is given its port as the forwarding target.
        // Teardown goes in the reverse order.
        device_ = new Device;
        bastion_ = new Bastion(device_->port());
    }
    static void TearDownTestSuite() {
        delete bastion_;
        delete device_;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a bastion that did not
    // start is reported once with its reason and not as a string of odd SSH errors.
    void SetUp() override { ASSERT_TRUE(bastion_->running()) << bastion_->why_not_running(); }

    mb_engine::SshProfile password_profile() const {
        return mb_engine::SshProfile{"127.0.0.1", bastion_->port(), bastion_->user(), {mb_engine::SshAuth::Password{}}};
    }
    mb_engine::SshProfile key_profile(const std::filesystem::path& key) const {
        return mb_engine::SshProfile{"127.0.0.1", bastion_->port(), bastion_->user(), {mb_engine::SshAuth::Key{key.string()}}};
    }
    // Builds a request for the shared bastion, aimed at the shared device unless another port is
    // given. Neither an accepted key nor a time limit is set here; a test that needs one sets it
    // on the result.
    Target target(mb_engine::SshProfile profile, std::optional<std::uint16_t> device_port = std::nullopt) const {
        Target t;
        t.profile = std::move(profile);
        t.device_host = "127.0.0.1";
        t.device_port = device_port.value_or(device_->port());
        t.known_hosts = known_hosts();
        return t;
    }
    std::filesystem::path known_hosts() const { return dir_ / "modbus" / "ssh_known_hosts.json"; }
    void pin() const { ASSERT_TRUE(mb_engine::ssh::pin_host_key(known_hosts(), bastion_->id(), bastion_->fingerprint())); }
    // The exact text expected in the file after one pin: two spaces of indentation, one entry from
    // bastion id to fingerprint, no newline at the end. Comparing whole texts also catches an
    // extra entry or a rewrite in another format.
    std::string pinned_text() const { return "{\n  \"" + bastion_->id() + "\": \"" + bastion_->fingerprint() + "\"\n}"; }

    // The dialog's test, on a thread of its own as the dialog runs it.
    static TestOutcome test(Target t, SecretSource secret, std::shared_ptr<hvx_core::SecretStore> store = nullptr) {
        // The single result travels back over this channel: the sending half moves into the
        // request, the receiving half stays with the caller.
        auto [tx, rx] = hvx_core::oneshot<TestOutcome>();
        std::thread worker(mb_engine::ssh::test_tunnel,
                           mb_engine::ssh::TestRequest{std::move(tx), std::move(t), std::move(secret), std::move(store)});
        // The outcome is taken before the join, and the join comes before the return, so no worker
        // outlives its test.
        auto got = rx.recv();
        worker.join();
        // A receive that yields nothing becomes a failed outcome with a title of its own, so the
        // caller's checks fail readably and no empty value is dereferenced.
        return got ? std::move(*got.value) : TestOutcome{false, "no outcome", "", std::nullopt};
    }
    static SecretSource typed(std::string text) { return {SecretSource::Typed{hvx_core::Secret(std::move(text))}}; }

    static Device* device_;
    static Bastion* bastion_;
    hvx_test::TempDir dir_;
};

Device* Tunnel::device_ = nullptr;
Bastion* Tunnel::bastion_ = nullptr;

// Three attempts share one known-hosts file and differ only in what is known about the key:
// nothing, accepted by the caller, already pinned. The wrong password makes each of them fail, so
// the titles show how far each one got.
TEST_F(Tunnel, AFirstKeyWaitsForAcceptanceAndStaysPinnedAfterAWrongPassword) {
    const TestOutcome first = test(target(password_profile()), typed("wrong"));
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.title, "SSH " + bastion_->id() + ": the bastion's host key is not known yet: " + bastion_->fingerprint());
    // Fatal, because the optional is dereferenced just below and again when the key is accepted.
    ASSERT_TRUE(first.unknown_key);
    EXPECT_EQ(*first.unknown_key, (mb_engine::ssh::UnknownHostKey{bastion_->id(), bastion_->fingerprint()}));
    EXPECT_FALSE(std::filesystem::exists(known_hosts())) << "nothing is pinned before the user accepts";
    EXPECT_EQ(bastion_->log().find("Failed password"), std::string::npos) << "no password went to an unknown key";

    Target accepted = target(password_profile());
    // Acceptance names the exact fingerprint reported by the first attempt; it is not a general
    // permission to trust whatever key turns up.
    accepted.accepted_key = first.unknown_key->fingerprint;
    const TestOutcome second = test(accepted, typed("wrong"));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.title, fmt::format("SSH authentication failed for {}@{}", bastion_->user(), bastion_->id()));
    EXPECT_EQ(second.detail, "Check the SSH user and password.");
    // The login failed, yet the pin is there: the key is stored on acceptance and does not depend
    // on a successful login.
    EXPECT_EQ(hvx_test::read_text(known_hosts()), pinned_text()) << "the accepted key stays pinned";

    // This target carries no accepted key, so reaching the authentication error shows that the key
    // was found in the file.
    const TestOutcome again = test(target(password_profile()), typed("wrong"));
    EXPECT_EQ(again.title, second.title) << "a pinned key needs no acceptance";
    EXPECT_EQ(hvx_test::read_text(known_hosts()), pinned_text()) << "byte for byte unchanged";
}

TEST_F(Tunnel, AChangedHostKeyIsRefusedWithBothFingerprints) {
    const std::string stale = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    // The false fingerprint is stored under the real bastion's id, so the lookup finds an entry
    // and the comparison fails. Without an entry the outcome would be the unknown-key one.
    ASSERT_TRUE(mb_engine::ssh::pin_host_key(known_hosts(), bastion_->id(), stale));
    const std::string before = hvx_test::read_text(known_hosts());
    // The unprotected key needs no secret, which leaves the host key as the one thing that can
    // stop this attempt.
    const TestOutcome got = test(target(key_profile(bastion_->plain_key())), {SecretSource::None{}});
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.title, fmt::format("SSH host key mismatch for {}: expected {}, got {}", bastion_->id(), stale,
                                     bastion_->fingerprint()));
    EXPECT_EQ(got.detail, "The bastion was reconfigured, or someone is intercepting the connection. Remove its entry "
                          "from " + known_hosts().string() + " only if you're sure the change is legitimate.");
    // A mismatch must leave the old pin alone; replacing it would let the next attempt through
    // without anyone deciding so.
    EXPECT_EQ(hvx_test::read_text(known_hosts()), before);
}

TEST_F(Tunnel, KeyLoginOpensTheChannelAndPermitOpenRefusesOtherTargets) {
    // With the key pinned beforehand, the attempts below get past the host key check without an
    // accepted key.
    pin();
    const TestOutcome ok = test(target(key_profile(bastion_->plain_key())), {SecretSource::None{}});
    EXPECT_TRUE(ok.ok) << ok.title << " / " << ok.detail;
    EXPECT_EQ(ok.title, "Connected");
    // Only the two ends of the detail are compared, because the measured time in milliseconds
    // stands between them.
    EXPECT_TRUE(ok.detail.starts_with("through 127.0.0.1 · ")) << ok.detail;
    EXPECT_TRUE(ok.detail.ends_with(" ms · SSH tunnel to 127.0.0.1:" + std::to_string(device_->port()))) << ok.detail;

    const hvx_test::RefusingPort refusing;
    const std::uint16_t closed = refusing.port();
    // Same bastion, same key, another device port: the login works as before, so the failure comes
    // from opening the channel. The title ends in a reason that is not fixed here, hence the
    // prefix check.
    const TestOutcome refused = test(target(key_profile(bastion_->plain_key()), closed), {SecretSource::None{}});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.title.starts_with(fmt::format("the bastion {} could not reach 127.0.0.1:{}: ", bastion_->id(), closed)))
        << refused.title;
    EXPECT_EQ(refused.detail, "The device address is resolved and dialled by the bastion: use the address it sees.");
}

TEST_F(Tunnel, APassphraseProtectedKey) {
    pin();
    const std::string hint = "Key file: " + bastion_->locked_key().string();
    // Each row gives a secret, whether the attempt succeeds and the exact title. A missing
    // passphrase and a wrong one have different titles, but both failures carry the hint with the
    // key file's path.
    const struct {
        SecretSource secret;
        bool ok;
        const char* title;
    } cases[] = {
        {{SecretSource::None{}}, false, "The private key is protected by a passphrase: fill in the key passphrase."},
        {typed("not it"), false, "Couldn't unlock the private key: the passphrase is wrong."},
        {typed(Bastion::passphrase), true, "Connected"},
    };
    for (const auto& c : cases) {
        const TestOutcome got = test(target(key_profile(bastion_->locked_key())), c.secret);
        EXPECT_EQ(got.ok, c.ok) << c.title << ": " << got.title;
        EXPECT_EQ(got.title, c.title);
        if (!c.ok) {
            EXPECT_EQ(got.detail, hint);
        }
    }
    // The saved passphrase, read from the store under the connection's entry.
    auto store = std::make_shared<hvx_core::MemorySecrets>();
    // The middle part of the entry name is the connection id, so it must match the "c1" handed to
    // SecretSource::Saved below. The true beside it goes with the key passphrase entry.
    ASSERT_TRUE(store->write("modbus/c1/ssh-key-passphrase", hvx_core::Secret(Bastion::passphrase)));
    EXPECT_TRUE(test(target(key_profile(bastion_->locked_key())), {SecretSource::Saved{"c1", true}}, store).ok);
}

TEST_F(Tunnel, FailuresBeforeAnyLogin) {
    // Password auth without a password fails before any traffic: not even the host key is seen.
    const TestOutcome none = test(target(password_profile()), {SecretSource::None{}});
    EXPECT_EQ(none.title, fmt::format("no SSH password saved for {}@{}", bastion_->user(), bastion_->id()));
    EXPECT_EQ(none.detail, "Edit the connection and enter the SSH password again.");
    // No file was created, and the title names the missing password and not an unknown key,
    // although this bastion has not been pinned here.
    EXPECT_FALSE(std::filesystem::exists(known_hosts()));

    const TestOutcome missing = test(target(key_profile(dir_ / "no-such-key")), {SecretSource::None{}});
    EXPECT_TRUE(missing.title.starts_with("failed to load private key: ")) << missing.title;

    // A closed port fails at once with the system's text.
    const hvx_test::RefusingPort refusing;
    const std::uint16_t closed = refusing.port();
    Target refused = target(key_profile(bastion_->plain_key()));
    // This is the bastion's port, not the device's: the connection to the bastion itself is
    // refused, and the title names that address.
    refused.profile.port = closed;
    EXPECT_EQ(test(refused, {SecretSource::None{}}).title, fmt::format("SSH 127.0.0.1:{}: Connection refused", closed));
}

TEST_F(Tunnel, ABastionThatNeverAnswersHitsTheLimit) {
    // A listener that takes the connection and never speaks: the handshake waits for its greeting.
    asio::io_context io;
    // Nothing calls accept, but the kernel completes the connection from the listen queue. The
    // client thus gets past the connect and waits for a greeting, unlike the closed port, which is
    // refused at once.
    asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
    Target t = target(key_profile(bastion_->plain_key()));
    t.profile.port = silent.local_endpoint().port();
    // A short limit keeps the test quick, and the same number must show up in the expected title.
    t.limit = std::chrono::milliseconds(300);
    const TestOutcome got = test(t, {SecretSource::None{}});
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.title, fmt::format("SSH 127.0.0.1:{}: no answer in 300 ms", t.profile.port));
    EXPECT_EQ(got.detail, "Check the bastion's address and that this network can reach it.");
}

// The engine's own SSH branch: the secret comes through the engine's lookup, and the connection
// polls the engine's bench simulator through the bastion.
class EngineTunnel : public testing::Test {
protected:
    void TearDown() override {
        // The engine goes first, while a lookup may still be blocked; only then is the promise
        // fulfilled. A test may have emptied engine_ already, in which case this reset does
        // nothing.
        engine_.reset();
        release_.set_value();  // a lookup left blocking ends now
    }

    // Writes the register map into the temporary folder before the engine starts, then starts it
    // with that folder, a known-hosts file beside the map and the test's own secret lookup. The
    // limit bounds the wait for that lookup; one test shortens it to provoke the failure.
    void start(mb_engine::transport::SecretLookup lookup, std::chrono::milliseconds secret_limit = 10'000ms) {
        auto json = mb_core::examples::cold_room_map().to_json();
        ASSERT_TRUE(json);
        hvx_test::write_text(maps_ / sim_test::cold_room_file, *json);
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = maps_.path();
        mb_engine::transport::Env env;
        env.known_hosts = maps_ / "ssh_known_hosts.json";
        env.secret_lookup = std::move(lookup);
        env.secret_limit = secret_limit;
        inputs.transport = env;
        auto started = mb_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(started) << started.error();
        engine_.emplace(std::move(*started));
    }
    template <class C>
    void send(C c) {
        ASSERT_TRUE(engine_->send(mb_engine::engine::Command{std::move(c)}));
    }
    bool until(const std::function<bool(const mb_engine::shared::EngineState&)>& done) {
        // Asks the predicate again and again until it holds or ten seconds have passed. Predicates
        // may run many times, so those that copy values out must cope with being repeated.
        return sim_test::eventually([&] { return engine_->shared()->read(done); }, 10000ms);
    }
    mb_engine::ConnectionProfile tunnelled(std::uint16_t device_port, const Bastion& bastion) const {
        mb_engine::ConnectionProfile p;
        p.id = "through-bastion";
        p.name = "Cold room behind the bastion";
        mb_engine::TcpTransport tcp;
        tcp.host = "127.0.0.1";
        tcp.port = device_port;
        // The key is the passphrase-protected one, so a connect cannot succeed unless the engine
        // asks the lookup for the passphrase.
        tcp.ssh = mb_engine::SshProfile{"127.0.0.1", bastion.port(), bastion.user(),
                                        {mb_engine::SshAuth::Key{bastion.locked_key().string()}}};
        p.transport.value = tcp;
        p.interval_ms = 50;
        p.devices.push_back(mb_engine::DeviceProfile{"Cold room", sim_test::cold_room_file, std::nullopt, true, 10});
        return p;
    }

    // Text for failure messages only: a missing connection, the failure's message, or the index of
    // the current state with the first unit's last error and the frame count.
    std::string state_text(const std::string& id) {
        return engine_->shared()->read([&](const mb_engine::shared::EngineState& s) -> std::string {
            const auto* c = s.connection(id);
            if (!c) return "no connection";
            if (const auto* f = std::get_if<mb_engine::conn::ConnState::Failed>(&c->state.value)) return "failed: " + f->message;
            std::string out = "state " + std::to_string(c->state.value.index());
            if (!c->units.empty()) out += " unit: " + c->units[0].last_error.value_or("") + " frames " + std::to_string(c->frames.size());
            return out;
        });
    }

    hvx_test::TempDir maps_;
    std::optional<mb_engine::engine::EngineHandle> engine_;
    std::promise<void> release_;
};

TEST_F(EngineTunnel, PollsTheSimulatorThroughTheBastion) {
    // Atomic because the engine may call the lookup on a thread other than the test's, which reads
    // the count at the end.
    std::atomic<int> lookups = 0;
    start([&](std::string_view id, bool key) -> std::expected<std::optional<std::string>, std::string> {
        ++lookups;
        if (id != "through-bastion" || !key) return std::unexpected(std::string("asked for the wrong entry"));
        return std::string(Bastion::passphrase);
    });
    // The simulator on any free port first: the bastion's config names the port it may forward to.
    send(mb_engine::engine::Command::Add{
        sim_test::simulator_profile("simulator", sim_test::cold_room_file, "127.0.0.1:0", false)});
    send(mb_engine::engine::Command::Start{"simulator"});
    std::uint16_t sim_port = 0;
    ASSERT_TRUE(until([&](const mb_engine::shared::EngineState& s) {
        const auto* c = s.connection("simulator");
        const auto* serving = c ? std::get_if<mb_engine::conn::ConnState::Serving>(&c->state.value) : nullptr;
        // The profile asked for port 0, so the real port is known only once the simulator reports
        // its address. It is copied out here because the bastion and the tunnelled profile both
        // need it.
        if (serving && serving->tcp_address) sim_port = sim_test::port_of(*serving->tcp_address);
        return sim_port != 0;
    })) << state_text("simulator");
    Bastion bastion(sim_port);
    ASSERT_TRUE(bastion.running()) << bastion.why_not_running();
    // Must come before the start command: the engine's connect refuses a key it does not know and
    // does not pin it.
    ASSERT_TRUE(mb_engine::ssh::pin_host_key(maps_ / "ssh_known_hosts.json", bastion.id(), bastion.fingerprint()));
    send(mb_engine::engine::Command::Upsert{tunnelled(sim_port, bastion)});
    send(mb_engine::engine::Command::Start{"through-bastion"});
    EXPECT_TRUE(until([](const mb_engine::shared::EngineState& s) {
        const auto* c = s.connection("through-bastion");
        // Waits for a full set of 18 readings before looking at index 9; the reading itself may
        // still be empty, hence the check on r below.
        if (!c || c->units.empty() || c->units[0].readings.size() != 18) return false;
        const auto& r = c->units[0].readings[9];
        return r && r->words == std::vector<std::uint16_t>{30};  // defrost_max_time's preset
    })) << bastion.log() << state_text("through-bastion");
    // A write goes through the tunnel as well and lands in the simulated device.
    send(mb_engine::engine::Command::Write{10, 3, 1, "through-bastion", {static_cast<std::uint16_t>(-200)}});
    EXPECT_TRUE(until([](const mb_engine::shared::EngineState& s) {
        return !s.simulators.empty() && s.simulators[0].values[3] == -20.0;
    }));
    EXPECT_GE(lookups.load(), 1);
}

TEST_F(EngineTunnel, AnUnknownBastionKeyFailsTheConnectAndNamesTheStepThatTrustsIt) {
    start([](std::string_view, bool) -> std::expected<std::optional<std::string>, std::string> {
        return std::string(Bastion::passphrase);
    });
    // Nothing has to listen on port 502: the attempt ends at the bastion's host key, before any
    // forwarding.
    Bastion bastion(502);
    ASSERT_TRUE(bastion.running()) << bastion.why_not_running();
    send(mb_engine::engine::Command::Upsert{tunnelled(502, bastion)});
    send(mb_engine::engine::Command::Start{"through-bastion"});
    std::string message;
    std::optional<std::string> hint;
    EXPECT_TRUE(until([&](const mb_engine::shared::EngineState& s) {
        const auto* c = s.connection("through-bastion");
        const auto* f = c ? std::get_if<mb_engine::conn::ConnState::Failed>(&c->state.value) : nullptr;
        if (f) {
            // Message and hint are copied inside the callback, so the checks below do not hold
            // references into the engine's state.
            message = f->message;
            hint = f->hint;
        }
        return f != nullptr;
    })) << state_text("through-bastion");
    EXPECT_EQ(message, "SSH " + bastion.id() + ": the bastion's host key is not known yet: " + bastion.fingerprint());
    // Only the connection dialog's test pins a new key: the hint sends the user there.
    EXPECT_EQ(hint, "Compare the fingerprint with the one the bastion's administrator gives you, then trust it in the "
                    "connection's dialog: Test connection, then Trust this key.");
    EXPECT_FALSE(std::filesystem::exists(maps_ / "ssh_known_hosts.json")) << "nothing is pinned by a connect";
}

TEST_F(EngineTunnel, ASecretStoreThatNeverAnswersFailsTheAttemptInTime) {
    // A promise gives out its future only once; the shared form can be copied into the lookup,
    // which keeps its own handle on the state it waits for.
    auto released = release_.get_future().share();
    start(
        [released](std::string_view, bool) -> std::expected<std::optional<std::string>, std::string> {
            released.wait();  // the store never opens
            return std::nullopt;
        },
        200ms);
    mb_engine::ConnectionProfile p;
    p.id = "stuck";
    mb_engine::TcpTransport tcp;
    tcp.host = "127.0.0.1";
    tcp.port = 502;
    // No bastion is started for this profile. Password login makes the engine ask for a secret,
    // and the blocked lookup is what ends the attempt, after 200 ms.
    tcp.ssh = mb_engine::SshProfile{"127.0.0.1", 22, "op", {mb_engine::SshAuth::Password{}}};
    p.transport.value = tcp;
    send(mb_engine::engine::Command::Upsert{p});
    send(mb_engine::engine::Command::Start{"stuck"});
    std::string message;
    std::optional<std::string> hint;
    EXPECT_TRUE(until([&](const mb_engine::shared::EngineState& s) {
        const auto* c = s.connection("stuck");
        const auto* f = c ? std::get_if<mb_engine::conn::ConnState::Failed>(&c->state.value) : nullptr;
        if (f) {
            message = f->message;
            hint = f->hint;
        }
        return f != nullptr;
    }));
    EXPECT_EQ(message, "could not read the SSH secret: the secret store is not available");
    EXPECT_EQ(hint, "The OS credential store refused; unlock it and connect again.");
    // Stopping the engine does not wait for the stuck lookup (TearDown releases it afterwards).
    const auto before = std::chrono::steady_clock::now();
    // The lookup is still blocked here, since its promise is fulfilled only in TearDown. If
    // stopping joined that lookup, this line would hang; the five seconds below leave room for a
    // slow machine.
    engine_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

}  // namespace
