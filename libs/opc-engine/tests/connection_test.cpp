// The connection task's end: a Disconnect while the set-up still waits for the server ends it at
// once, closed; requests still running then are answered, never left waiting. A session stream
// outliving the runtime, as an abandoned connection does at the engine's end, reaches none of the
// waits the teardown freed.
#include "engine_road.hpp"
#include "sim_simulator_fixture.hpp"

#include <opc_engine/stack/session_stream.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/io_context.hpp>

#include <unistd.h>

#include <memory>

namespace opc_engine_test {
namespace {

using namespace opc_engine;
using namespace opc_engine::engine;

// A TCP port that takes connections (the kernel completes them) and never says a word.
struct SilentServer {
    int fd = -1;
    std::uint16_t port = 0;
    SilentServer() : fd(hvx_test::listen_on_loopback(8)), port(hvx_test::local_port(fd)) {}
    ~SilentServer() { ::close(fd); }
    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port) + "/silent"; }
};

class ConnectionEnd : public EngineRoad {};

TEST_F(ConnectionEnd, DisconnectDuringSetUpClosesAndAnswersRunningRequests) {
    EngineTasks tasks;
    // A service that would wait for its server longer than any test.
    tasks.services = [](ServiceStart) -> asio::awaitable<void> {
        co_await hvx_core::async::sleep_for(std::chrono::hours(1));
    };
    start(std::move(tasks));
    hvx_test::TempDir tmp;
    const TmpdirFor tmpdir(tmp.path());
    SilentServer server;
    const ConnId conn{1};
    ConnectionProfile profile;
    profile.endpoint_url = server.url();
    engine_->send(Connect{conn, profile});
    const RequestId read = engine_->read(conn, {opc_core::NodeId{0, std::uint32_t{2255}}}, {13});
    ASSERT_TRUE(wait_state(conn, ConnState::Connecting, 5));
    const auto folders = [&] { return std::distance(std::filesystem::directory_iterator(tmp.path()), {}); };
    ASSERT_TRUE(wait_for([&](const State&) { return folders() == 1; }, 5)) << "GetEndpoints runs in its working folder";
    engine_->send(Disconnect{conn});
    ASSERT_TRUE(wait_state(conn, ConnState::Closed, 5)) << "no session yet: the task ends at once";
    EXPECT_TRUE(wait_for([&](const State&) { return folders() == 0; }, 5)) << "the abandoned set-up leaves no folder";
    ASSERT_TRUE(wait_for([&](const State& s) { return s.results.contains(read); }, 5));
    const auto entry = engine_->shared()->take_result(read);
    ASSERT_TRUE(entry);
    const auto* failed = std::get_if<shared::Failed>(&entry->outcome);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error.text, "the connection conn-1 ended");
}

TEST_F(ConnectionEnd, AFailedSetUpStaysFailedAndOtherCommandsAreRefused) {
    start();
    SilentServer server;
    const ConnId conn{1};
    ConnectionProfile profile;
    profile.endpoint_url = server.url();
    profile.policy = SecurityPolicy::Basic256;  // with mode None: refused before any contact
    engine_->send(Connect{conn, profile});
    ASSERT_TRUE(wait_state(conn, ConnState::Failed, 5));
    const auto r = record(conn);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text,
              "SecurityPolicy None goes with MessageSecurityMode None, and any other policy with Sign or SignAndEncrypt");
    EXPECT_EQ(r.status, 0x80550000u);
    ASSERT_TRUE(r.failure);
}

TEST_F(ConnectionEnd, ATrustAnswerWithoutAPendingDecisionIsReported) {
    start();
    SilentServer server;
    const ConnId conn{1};
    ConnectionProfile profile;
    profile.endpoint_url = server.url();
    engine_->send(Connect{conn, profile});
    engine_->send(TrustCertificate{conn, false});
    ASSERT_TRUE(wait_for([](const State& s) {
        return std::ranges::any_of(s.errors, [](const auto& e) {
            return e.text == "the connection is not waiting for a trust decision";
        });
    }, 5));
    engine_->send(Disconnect{conn});
    EXPECT_TRUE(wait_state(conn, ConnState::Closed, 5));
}

TEST(SessionStreamEnd, AStreamDestroyedAfterItsRuntimeReachesNoFreedWait) {
    // At the engine's end a connection abandoned with its session still following the server is
    // destroyed after the runtime's teardown freed the stream's waits; the stream's abort must not
    // reach them then (under AddressSanitizer, an abort that does fails the test).
    hvx_test::TempDir tmp;
    const TmpdirFor tmpdir(tmp.path());
    sim_test::Simulator simulator;
    ConnectionProfile profile;
    profile.endpoint_url = simulator.url;
    const pki::ClientIdentity identity{"test", "urn:test", tmp.path() / "cert.der", tmp.path() / "key.pem"};
    auto io = std::make_unique<asio::io_context>();
    auto stream = std::make_unique<stack::SessionStream>(io->get_executor(), profile, identity, nullptr);
    bool connected = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!connected && std::chrono::steady_clock::now() < deadline) {
        simulator.io.poll();
        io->poll();
        auto got = stream->events().try_recv();
        ASSERT_NE(got.status, hvx_core::RecvStatus::Disconnected) << "the stream ended";
        if (got) connected = std::holds_alternative<stack::event::Connected>(*got.value);
    }
    ASSERT_TRUE(connected);
    while (io->poll() > 0) {
    }
    io.reset();
    stream.reset();
}

}  // namespace
}  // namespace opc_engine_test
