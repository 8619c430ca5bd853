// The engine against real Modbus servers on loopback and on pseudo-terminals, each started by the
// test: pymodbus 3.0.0 (Debian python3-pymodbus, under /usr/bin/python3) as a Modbus TCP server and
// as a Modbus RTU server behind a socat 1.7.4 pseudo-terminal pair, and libmodbus 3.1.6 as a Modbus
// TCP server in this process. The engine opens its links with its own transports, reports
// Connected, loses the link when the peer goes away, and reconnects with its back-off once the peer
// is back. The reads that show the link alive are a small exchange of the test's own.
#include "fixture.hpp"
#include <mb_engine_test/peers.hpp>

#include <mb_core/frame.hpp>

#include <hvx_test/child_process.hpp>
#include <hvx_test/support.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using namespace mb_engine_test;
using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::shared::EngineState;
using mb_core::pdu::Request;
using mb_core::pdu::Response;

// The test's exchange: one read of holding registers, framed by the link's framing. A closed stream
// or an I/O error ends the link as the engine's exchanges do; a missing reply is just nothing.
asio::awaitable<std::optional<std::vector<std::uint16_t>>> read_holding(mb_engine::conn::Conn& c, std::uint8_t unit,
                                                                        std::uint16_t qty) {
    using namespace asio::experimental::awaitable_operators;
    using mb_engine::port::LinkError;
    const Request request{Request::ReadHoldingRegisters{0, qty}};
    const bool mbap = c.link->params.framing == mb_engine::transport::Framing::Mbap;
    const auto frame = mbap ? mb_core::frame::build_mbap_frame(c.link->next_transaction++, unit, request)
                            : mb_core::frame::build_rtu_frame(unit, request);
    const std::error_code written = co_await c.link->stream->write_all(frame);
    if (written) {
        mb_engine::conn::lose_link(c, {LinkError::Io{written}});
        co_return std::nullopt;
    }
    const std::size_t want = (mbap ? 9u : 5u) + 2u * qty;
    c.link->rx.clear();
    asio::steady_timer deadline(co_await asio::this_coro::executor, std::chrono::milliseconds(c.timeout_ms));
    while (c.link->rx.size() < want) {
        auto got = co_await (c.link->receive(want - c.link->rx.size()) || deadline.async_wait(hvx_core::async::nothrow));
        if (got.index() == 1) co_return std::nullopt;
        const auto read = std::get<0>(got);
        if (read.error || read.bytes == 0) {
            mb_engine::conn::lose_link(c, read.error ? LinkError{LinkError::Io{read.error}} : LinkError{LinkError::Closed{}});
            co_return std::nullopt;
        }
    }
    std::span<const std::uint8_t> pdu;
    if (mbap) {
        auto checked = mb_core::frame::check_mbap(c.link->rx);
        if (!checked) co_return std::nullopt;
        pdu = checked->pdu;
    } else {
        auto checked = mb_core::frame::check_rtu(c.link->rx);
        if (!checked) co_return std::nullopt;
        pdu = checked->pdu;
    }
    auto reply = mb_core::pdu::parse_response(request, pdu);
    if (!reply) co_return std::nullopt;
    const auto* registers = std::get_if<Response::Registers>(&reply->value);
    if (!registers) co_return std::nullopt;
    co_return registers->values;
}

// Work whose poll cycle is one read of the device's first three holding registers. A cycle that
// lost the link notes the state the engine published for it, read at once on the engine's thread:
// the loss is shown only until the first retry, which a look from the test's thread could miss.
struct ReadWork {
    std::atomic<int> good{0};
    std::mutex mutex;
    std::vector<std::uint16_t> last;
    std::vector<std::string> losses;  // the published failure of each lost link, oldest first

    std::shared_ptr<const mb_engine::conn::Work> work() {
        auto w = std::make_shared<mb_engine::conn::Work>(*mb_engine::conn::Work::standard());
        w->poll_cycle = [this](mb_engine::conn::Conn& c, std::size_t d, std::uint8_t) -> asio::awaitable<void> {
            auto words = co_await read_holding(c, c.devices[d].unit, 3);
            if (words) {
                std::lock_guard lock(mutex);
                last = *words;
                ++good;
            }
            if (!c.link) {
                const auto published = state_of(*c.shared, c.id);
                const auto* failed = published ? std::get_if<ConnState::Failed>(&published->value) : nullptr;
                std::lock_guard lock(mutex);
                losses.push_back(failed ? failed->message : "not a failure");
            }
            c.devices[d].next_due = Clock::now() + c.devices[d].interval;
        };
        return w;
    }
};

class PeerTest : public testing::Test {
protected:
    void SetUp() override {
        hvx_test::write_text(dir_ / "dev.mbmap.json", holding_map_json(3));
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = dir_.path();
        // The first retry follows a loss after 250 ms, then 500 ms, 1 s, 2 s ... up to 7.5 s.
        inputs.timing.retry_unit = 250ms;
        inputs.timing.connect_timeout = 1000ms;
        inputs.work = work_.work();
        auto started = mb_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(started) << started.error();
        engine_.emplace(std::move(*started));
    }

    mb_engine::shared::Shared& shared() { return *engine_->shared(); }

    std::optional<ConnState> state() { return state_of(shared(), "peer"); }

    bool wait_failed_with(const std::string& prefix) {
        return wait_for(shared(), [&](const EngineState& s) {
            const auto* c = s.connection("peer");
            const auto* failed = c ? std::get_if<ConnState::Failed>(&c->state.value) : nullptr;
            return failed && failed->message.starts_with(prefix);
        }, 10000ms);
    }

    // Connected, and reads come back.
    void expect_serving() {
        ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) { return s.connection("peer") && is_connected(s.connection("peer")->state); }, 20000ms))
            << "state index " << (state() ? int(state()->value.index()) : -1);
        const int before = work_.good;
        ASSERT_TRUE(eventually([&] { return work_.good > before + 1; })) << "no replies on the link";
    }

    // The peer is gone: the link is lost, and the retries fail while the peer stays away.
    void expect_lost_then_refused(const std::string& refused_prefix) {
        const auto losses = [&] {
            std::lock_guard lock(work_.mutex);
            return work_.losses;
        };
        ASSERT_TRUE(eventually([&] { return !losses().empty(); }, 10000ms)) << "the link was not lost";
        EXPECT_TRUE(losses().front().starts_with("connection lost: ")) << "the loss was reported as " << losses().front();
        EXPECT_TRUE(wait_failed_with(refused_prefix)) << "no failed retry";
    }

    hvx_test::TempDir dir_;
    ReadWork work_;
    std::optional<mb_engine::engine::EngineHandle> engine_;
};

TEST_F(PeerTest, Pymodbus300TcpServer) {
    RecordProperty("peer", "pymodbus 3.0.0 (python3-pymodbus), Modbus TCP");
    hvx_test::write_text(dir_ / "server.py", pymodbus_server_script);
    std::uint16_t port = 0;  // any free port the first time, the same one again after the kill
    const auto start = [&] {
        return hvx_test::start_listening({"/usr/bin/python3", (dir_ / "server.py").string(), "tcp", std::to_string(port), "1"},
                                         port, 10'000);
    };
    auto peer = start();
    ASSERT_NE(port, 0) << "pymodbus did not listen";

    auto profile = tcp_profile("peer");
    std::get<mb_engine::TransportProfile::Tcp>(profile.transport.value).port = port;
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile}}));
    expect_serving();
    {
        std::lock_guard lock(work_.mutex);
        EXPECT_EQ(work_.last.size(), 3u);
    }

    peer->signal(SIGKILL);
    peer->wait();
    expect_lost_then_refused("127.0.0.1:" + std::to_string(port) + ": ");
    peer = start();
    ASSERT_FALSE(HasFailure()) << "pymodbus did not listen again";
    expect_serving();
}

TEST_F(PeerTest, Libmodbus316TcpServer) {
    RecordProperty("peer", std::string("libmodbus ") + LIBMODBUS_VERSION_STRING + ", Modbus TCP");
    auto server = std::make_unique<LibmodbusServer>();
    ASSERT_TRUE(server->listening());
    const std::uint16_t port = server->port();

    auto profile = tcp_profile("peer");
    std::get<mb_engine::TransportProfile::Tcp>(profile.transport.value).port = port;
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile}}));
    expect_serving();
    {
        std::lock_guard lock(work_.mutex);
        EXPECT_EQ(work_.last, (std::vector<std::uint16_t>{1000, 1001, 1002}));
    }

    server->stop();
    expect_lost_then_refused("127.0.0.1:" + std::to_string(port) + ": ");
    server = std::make_unique<LibmodbusServer>(port);
    ASSERT_TRUE(server->listening());
    expect_serving();
}

TEST_F(PeerTest, Pymodbus300RtuServerBehindSocatPtyPair) {
    RecordProperty("peer", "pymodbus 3.0.0 (python3-pymodbus), Modbus RTU over a socat 1.7.4 pty pair");
    hvx_test::write_text(dir_ / "server.py", pymodbus_server_script);
    const std::string line_a = (dir_ / "ttyA").string(), line_b = (dir_ / "ttyB").string();
    auto start_peer = [&](std::unique_ptr<Process>& socat, std::unique_ptr<Process>& server) {
        std::filesystem::remove(line_a);
        std::filesystem::remove(line_b);
        socat = std::make_unique<Process>(std::vector<std::string>{
            "/usr/bin/socat", "pty,raw,echo=0,link=" + line_a, "pty,raw,echo=0,link=" + line_b});
        ASSERT_TRUE(socat->started());
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(line_a) && std::filesystem::exists(line_b); }));
        server = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/python3", (dir_ / "server.py").string(), "rtu", line_b, "1"});
        ASSERT_TRUE(server->started());
    };
    std::unique_ptr<Process> socat, server;
    start_peer(socat, server);

    auto profile = tcp_profile("peer");
    profile.timeout_ms = 500;
    profile.transport = mb_engine::TransportProfile{
        mb_engine::TransportProfile::Rtu{line_a, mb_engine::LineSettings{19200, 8, mb_core::Parity::None, 1}, false}};
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile}}));
    expect_serving();
    EXPECT_EQ(shared().snapshot().connection("peer")->stats.inter_frame_us, 2005u);

    server->kill();
    socat->kill();
    // Killed, socat leaves its links naming pseudo-terminals the system hands to the next process
    // that asks for one, and a retry would open that: gone, as a clean exit leaves them.
    std::filesystem::remove(line_a);
    std::filesystem::remove(line_b);
    expect_lost_then_refused(line_a + ": ");
    start_peer(socat, server);
    expect_serving();
}

}  // namespace
