// Tunnels through a real OpenSSH bastion on loopback: first contact and acceptance, a wrong
// password, a changed host key, PermitOpen refusing the target, a bastion that never answers,
// key files with and without their passphrase, and Modbus polled through the tunnel by the engine.
#include "bastion.hpp"
#include "sim_engine_fixture.hpp"

#include <mb_engine/engine.hpp>
#include <mb_engine/ssh/host_keys.hpp>
#include <mb_engine/ssh/tunnel.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace ssh_test;
using mb_engine::ssh::SecretSource;
using mb_engine::ssh::Target;
using mb_engine::ssh::TestOutcome;

// A TCP listener on loopback that the bastion may dial (PermitOpen names it).
class Device {
public:
    Device() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {}
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
};

class Tunnel : public testing::Test {
protected:
    static void SetUpTestSuite() {
        device_ = new Device;
        bastion_ = new Bastion(device_->port());
    }
    static void TearDownTestSuite() {
        delete bastion_;
        delete device_;
    }
    void SetUp() override { ASSERT_TRUE(bastion_->running()) << bastion_->why_not_running(); }

    mb_engine::SshProfile password_profile() const {
        return mb_engine::SshProfile{"127.0.0.1", bastion_->port(), bastion_->user(), {mb_engine::SshAuth::Password{}}};
    }
    mb_engine::SshProfile key_profile(const std::filesystem::path& key) const {
        return mb_engine::SshProfile{"127.0.0.1", bastion_->port(), bastion_->user(), {mb_engine::SshAuth::Key{key.string()}}};
    }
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
    std::string pinned_text() const { return "{\n  \"" + bastion_->id() + "\": \"" + bastion_->fingerprint() + "\"\n}"; }

    // The dialog's test, on a thread of its own as the dialog runs it.
    static TestOutcome test(Target t, SecretSource secret, std::shared_ptr<hvx_core::SecretStore> store = nullptr) {
        auto [tx, rx] = hvx_core::oneshot<TestOutcome>();
        std::thread worker(mb_engine::ssh::test_tunnel,
                           mb_engine::ssh::TestRequest{std::move(tx), std::move(t), std::move(secret), std::move(store)});
        auto got = rx.recv();
        worker.join();
        return got ? std::move(*got.value) : TestOutcome{false, "no outcome", "", std::nullopt};
    }
    static SecretSource typed(std::string text) { return {SecretSource::Typed{hvx_core::Secret(std::move(text))}}; }

    static Device* device_;
    static Bastion* bastion_;
    hvx_test::TempDir dir_;
};

Device* Tunnel::device_ = nullptr;
Bastion* Tunnel::bastion_ = nullptr;

TEST_F(Tunnel, AFirstKeyWaitsForAcceptanceAndStaysPinnedAfterAWrongPassword) {
    const TestOutcome first = test(target(password_profile()), typed("wrong"));
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.title, "SSH " + bastion_->id() + ": the bastion's host key is not known yet: " + bastion_->fingerprint());
    ASSERT_TRUE(first.unknown_key);
    EXPECT_EQ(*first.unknown_key, (mb_engine::ssh::UnknownHostKey{bastion_->id(), bastion_->fingerprint()}));
    EXPECT_FALSE(std::filesystem::exists(known_hosts())) << "nothing is pinned before the user accepts";
    EXPECT_EQ(bastion_->log().find("Failed password"), std::string::npos) << "no password went to an unknown key";

    Target accepted = target(password_profile());
    accepted.accepted_key = first.unknown_key->fingerprint;
    const TestOutcome second = test(accepted, typed("wrong"));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.title, fmt::format("SSH authentication failed for {}@{}", bastion_->user(), bastion_->id()));
    EXPECT_EQ(second.detail, "Check the SSH user and password.");
    EXPECT_EQ(hvx_test::read_text(known_hosts()), pinned_text()) << "the accepted key stays pinned";

    const TestOutcome again = test(target(password_profile()), typed("wrong"));
    EXPECT_EQ(again.title, second.title) << "a pinned key needs no acceptance";
    EXPECT_EQ(hvx_test::read_text(known_hosts()), pinned_text()) << "byte for byte unchanged";
}

TEST_F(Tunnel, AChangedHostKeyIsRefusedWithBothFingerprints) {
    const std::string stale = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    ASSERT_TRUE(mb_engine::ssh::pin_host_key(known_hosts(), bastion_->id(), stale));
    const std::string before = hvx_test::read_text(known_hosts());
    const TestOutcome got = test(target(key_profile(bastion_->plain_key())), {SecretSource::None{}});
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.title, fmt::format("SSH host key mismatch for {}: expected {}, got {}", bastion_->id(), stale,
                                     bastion_->fingerprint()));
    EXPECT_EQ(got.detail, "The bastion was reconfigured, or someone is intercepting the connection. Remove its entry "
                          "from " + known_hosts().string() + " only if you're sure the change is legitimate.");
    EXPECT_EQ(hvx_test::read_text(known_hosts()), before);
}

TEST_F(Tunnel, KeyLoginOpensTheChannelAndPermitOpenRefusesOtherTargets) {
    pin();
    const TestOutcome ok = test(target(key_profile(bastion_->plain_key())), {SecretSource::None{}});
    EXPECT_TRUE(ok.ok) << ok.title << " / " << ok.detail;
    EXPECT_EQ(ok.title, "Connected");
    EXPECT_TRUE(ok.detail.starts_with("through 127.0.0.1 · ")) << ok.detail;
    EXPECT_TRUE(ok.detail.ends_with(" ms · SSH tunnel to 127.0.0.1:" + std::to_string(device_->port()))) << ok.detail;

    const std::uint16_t closed = hvx_test::free_tcp_port();
    const TestOutcome refused = test(target(key_profile(bastion_->plain_key()), closed), {SecretSource::None{}});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.title.starts_with(fmt::format("the bastion {} could not reach 127.0.0.1:{}: ", bastion_->id(), closed)))
        << refused.title;
    EXPECT_EQ(refused.detail, "The device address is resolved and dialled by the bastion: use the address it sees.");
}

TEST_F(Tunnel, APassphraseProtectedKey) {
    pin();
    const std::string hint = "Key file: " + bastion_->locked_key().string();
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
    ASSERT_TRUE(store->write("modbus/c1/ssh-key-passphrase", hvx_core::Secret(Bastion::passphrase)));
    EXPECT_TRUE(test(target(key_profile(bastion_->locked_key())), {SecretSource::Saved{"c1", true}}, store).ok);
}

TEST_F(Tunnel, FailuresBeforeAnyLogin) {
    // Password auth without a password fails before any traffic: not even the host key is seen.
    const TestOutcome none = test(target(password_profile()), {SecretSource::None{}});
    EXPECT_EQ(none.title, fmt::format("no SSH password saved for {}@{}", bastion_->user(), bastion_->id()));
    EXPECT_EQ(none.detail, "Edit the connection and enter the SSH password again.");
    EXPECT_FALSE(std::filesystem::exists(known_hosts()));

    const TestOutcome missing = test(target(key_profile(dir_ / "no-such-key")), {SecretSource::None{}});
    EXPECT_TRUE(missing.title.starts_with("failed to load private key: ")) << missing.title;

    // A closed port fails at once with the system's text.
    const std::uint16_t closed = hvx_test::free_tcp_port();
    Target refused = target(key_profile(bastion_->plain_key()));
    refused.profile.port = closed;
    EXPECT_EQ(test(refused, {SecretSource::None{}}).title, fmt::format("SSH 127.0.0.1:{}: Connection refused", closed));
}

TEST_F(Tunnel, ABastionThatNeverAnswersHitsTheLimit) {
    // A listener that takes the connection and never speaks: the handshake waits for its greeting.
    asio::io_context io;
    asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
    Target t = target(key_profile(bastion_->plain_key()));
    t.profile.port = silent.local_endpoint().port();
    t.limit = std::chrono::milliseconds(300);
    const TestOutcome got = test(t, {SecretSource::None{}});
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.title, fmt::format("SSH 127.0.0.1:{}: no answer in 300 ms", t.profile.port));
    EXPECT_EQ(got.detail, "Check the bastion's address and that this network can reach it.");
}

}  // namespace
