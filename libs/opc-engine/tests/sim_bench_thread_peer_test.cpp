// The bench on its own "opc-sim" thread, as the program runs it: up on 127.0.0.1 (on another port
// when its port is taken), reported once, served to node-opcua's client with every login, and
// stopped when its owner lets it go.
#include <opc_engine/sim/bench_thread.hpp>

#include "peer_process.hpp"

#include <hvx_test/source_tree.hpp>
#include <hvx_test/support.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

using namespace opc_engine::sim;
using nlohmann::json;

struct StatusInbox {
    hvx_core::Sender<BenchStatus> tx;
    hvx_core::Receiver<BenchStatus> rx;
    std::atomic<int> wakes{0};
    StatusInbox() { std::tie(tx, rx) = hvx_core::channel<BenchStatus>(); }
    std::function<void()> waker() {
        return [this] { ++wakes; };
    }
    BenchStatus next() {
        auto got = rx.recv_for(std::chrono::seconds(30));
        if (!got) throw std::runtime_error("the bench thread sent no status");
        return std::move(*got.value);
    }
};

// What node-opcua's client saw with each login on `url`, or {"error": ...}.
json logins_seen(const std::string& url, const SimSetup& setup) {
    hvx_test::TempDir pki;  // the client's own
    ua_test::PeerProcess peer({"node", hvx_test::source_path("libs/opc-engine/tests/peers/bench_logins_client.js").string(), url,
                               setup.login.user_name, setup.login.password.reveal(), pki.path().string()});
    const std::string line = peer.wait_line("{", 60'000);
    const auto exit_status = peer.wait(line.empty() ? 0 : ua_test::exit_grace_ms);
    if (line.empty()) return json{{"error", "node-opcua's client gave no answer"}};
    json out = json::parse(line);
    if (exit_status != 0 && !out.contains("error")) out["error"] = "node-opcua's client did not exit cleanly";
    return out;
}

TEST(SimBenchThreadPeer, ATakenPortMovesTheBenchAndNodeOpcuaLogsInEveryWay) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    asio::io_context other_io;
    asio::ip::tcp::acceptor other_program(other_io, {asio::ip::make_address("127.0.0.1"), 0});
    const auto taken = other_program.local_endpoint().port();

    StatusInbox inbox;
    auto thread = std::make_unique<BenchThread>(bench_config(taken), inbox.tx, inbox.waker());
    auto status = inbox.next();
    ASSERT_TRUE(std::holds_alternative<BenchUp>(status)) << std::get<BenchFailed>(status).error;
    const auto up = std::get<BenchUp>(status);
    ASSERT_NE(up.setup->port, taken);
    EXPECT_EQ(up.url, fmt::format("opc.tcp://127.0.0.1:{}/halvex", up.setup->port));
    const auto pki = up.setup->pki_dir;
    EXPECT_TRUE(std::filesystem::is_directory(pki));

    const json out = logins_seen(up.url, *up.setup);
    ASSERT_FALSE(out.contains("error")) << out.dump();
    EXPECT_EQ(out["endpoint_urls"], json::array({up.url}));
    // The bench lets no password go over its None endpoint: it offers no user name there.
    EXPECT_NE(out["user_over_none"].get<std::string>().find("Cannot find USERNAME user token policy"), std::string::npos)
        << out["user_over_none"];
    for (const char* login : {"anonymous", "user"}) {
        const auto& seen = out[login];
        EXPECT_EQ(seen["state"], "Good") << login << ": " << seen.dump();
        EXPECT_EQ(seen["state_value"], 0) << login;  // Running
        const auto& objects = seen["objects"];
        EXPECT_NE(std::find(objects.begin(), objects.end(), "2:Plant"), objects.end()) << login << ": " << objects.dump();
    }

    EXPECT_TRUE(thread->stop());
    EXPECT_EQ(inbox.wakes.load(), 1);  // called after the status, so read once the thread has ended
    EXPECT_FALSE(std::filesystem::exists(pki));
    EXPECT_FALSE(inbox.rx.try_recv());  // one status only
    // The listener is closed once the bench has stopped.
    asio::io_context io;
    asio::ip::tcp::acceptor again(io);
    std::error_code ec;
    again.open(asio::ip::tcp::v4(), ec);
    again.set_option(asio::socket_base::reuse_address(true), ec);  // past the closed sessions' TIME_WAIT
    again.bind({asio::ip::make_address("127.0.0.1"), up.setup->port}, ec);
    EXPECT_FALSE(ec) << ec.message();
}

// A failure to start (here the PKI folder, in a temporary folder that does not exist) is reported
// once, as itself, and ends the thread.
TEST(SimBenchThreadPeer, AFailedStartIsReportedOnceAndEndsTheThread) {
    hvx_test::TempDir scratch;
    const char* saved = std::getenv("TMPDIR");
    const std::string saved_value = saved ? saved : "";
    setenv("TMPDIR", (scratch.path() / "missing").c_str(), 1);
    StatusInbox inbox;
    BenchThread thread(bench_config(0), inbox.tx, inbox.waker());
    auto status = inbox.next();
    if (saved) setenv("TMPDIR", saved_value.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(std::holds_alternative<BenchFailed>(status));
    EXPECT_TRUE(std::get<BenchFailed>(status).error.starts_with("simulator I/O error while creating the PKI directory: "))
        << std::get<BenchFailed>(status).error;
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(inbox.wakes.load(), 1);
    EXPECT_FALSE(inbox.rx.try_recv());
}

}  // namespace
