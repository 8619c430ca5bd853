// The trust road against node-opcua's server with a certificate nobody trusted yet, through the
// real plug-in and its dialog host: the prompt opens by itself; a permanent trust connects and is
// still there after the plug-in starts again on the same folders; a trust for the session connects
// and is asked for again after a restart; a rejection leaves the connection rejected; a test
// session keeps a permanent trust for its save and is stopped when refused.
#include "dialog_road.hpp"
#include "peer_process.hpp"
#include "saved_connections_run.hpp"

#include <opc_ui/live/connect.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Drives the plug-in frame by frame with one saved profile, which the helpers look up as "peer".
// The engine's answers are awaited by drawing frames until a condition holds, so the steps of a
// test do not depend on fixed delays.
struct PeerTrustRun : opc_ui_test::SavedConnectionsRun {
    explicit PeerTrustRun(const std::string& url)
        : SavedConnectionsRun({"Lab"}, {opc_ui_test::secured_peer_profile(url)}) {}
    // The application's frame: the plug-in's tick, then its dialogs.
    void frame() { opc_ui_test::window_frame(*this); }
    // Frames until `done` (opc_ui_test::frames_until); `each` is looked at after every frame.
    bool frames_until_drawn(const std::function<bool()>& done, const std::function<void()>& each = [] {}) {
        // The comma runs `each` after every drawn frame, which lets a test notice something that
        // is visible for a single frame only.
        return opc_ui_test::frames_until(*plugin, [&] { frame(), each(); }, done);
    }
    void click(std::string_view id) { opc_ui_test::click_in_dialog(*this, id); }
    // Looked up anew on each call and null while the snapshot has no such connection. Do not keep
    // the pointer across frames.
    const opc_ui::live::ConnSnapshot* row() const { return opc_ui_test::PluginProbe::snapshot(*plugin).connection("peer"); }
    bool connected() const { return row() && row()->is_connected; }
    // Connects and waits for the prompt to open by itself.
    bool prompted_on_connect() {
        // A connect that does not start gives false at once instead of waiting for a prompt that
        // cannot come.
        if (!opc_ui_test::PluginProbe::connect(*plugin, "peer")) return false;
        return frames_until_drawn([&] { return opc_ui_test::PluginProbe::trust(*plugin).prompt().has_value(); });
    }
    // Reads through the prompt without checking it, so call this only while the dialog is up. The
    // texts are copies and outlive it.
    Texts lines() const {
        Texts out;
        for (const auto& l : opc_ui_test::PluginProbe::trust(*plugin).prompt()->lines) out.push_back(l.text);
        return out;
    }
    // Starts a test of the saved profile as the connection dialog does: a connection of its own,
    // listed among the tests.
    std::optional<opc_engine::ConnId> start_test() {
        // Nothing is sent when the profile cannot be resolved, and the caller sees nullopt.
        auto resolved = opc_ui::live::resolve_policy(opc_ui_test::PluginProbe::live(*plugin).store.profiles.at(0), "", "");
        if (!resolved) return std::nullopt;
        // One id goes into both the command and the entry in test_connections. The entry is made
        // before another frame is drawn, so it is there when the plug-in comes to the prompt, and
        // a permanent trust later leaves its thumbprint in it.
        const opc_engine::ConnId conn = opc_ui_test::PluginProbe::live(*plugin).engine->next_conn_id();
        opc_ui_test::PluginProbe::live(*plugin).engine->send(opc_engine::engine::TestConnect{conn, std::move(*resolved)});
        opc_ui_test::PluginProbe::live(*plugin).test_connections[conn] = opc_ui::live::TestConnection{std::string("peer")};
        return conn;
    }
    // Hands the state out as a value, so nothing points into the shared state once the read is
    // over. An id the engine does not list gives nullopt.
    std::optional<opc_engine::engine::shared::ConnState> state_of(opc_engine::ConnId conn) const {
        return opc_ui_test::PluginProbe::live(*plugin).shared->read([&](const opc_engine::engine::shared::State& s) {
            const auto* r = s.connection(conn);
            return r ? std::optional(r->state) : std::nullopt;
        });
    }
    // The old plug-in is shut down and destroyed before the new one starts on the same folders;
    // what the second one knows can therefore only come from disk.
    void restart() {
        plugin->shutdown();
        plugin.reset();
        start(false);
    }
};

// `port` has to stay above `url`: members are initialised in the order they are declared, and the
// address is built from the port.
struct PeerServer {
    std::uint16_t port = hvx_test::free_tcp_port();
    std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
};

// The server gets a folder of its own below the run's directory, so the run must exist first. The
// tests therefore build address, run and server in that order.
ua_test::PeerProcess start_server(const std::string& peers, const PeerServer& at, const PeerTrustRun& run) {
    return ua_test::PeerProcess({"node", "--security-revert=CVE-2023-46809", peers + "/opcua_session_server.js",
                                 std::to_string(at.port), (run.dir / "peer").string(), "unused-Password1"});
}

// Only the start of the line, compared with starts_with, because a revised timeout may follow it.
constexpr std::string_view session_line = "Session open · `Basic256Sha256` · `SignAndEncrypt`";

TEST(TrustPeer, APermanentTrustConnectsAndOutlivesARestart) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const PeerServer at;
    PeerTrustRun run(at.url);
    ua_test::PeerProcess server = start_server(peers, at, run);
    // The server prints its port when it is listening; connecting before that line would fail for
    // a reason that has nothing to do with trust.
    ASSERT_EQ(server.wait_line("ready", 90'000), "ready " + std::to_string(at.port));
    run.start(false);

    ASSERT_TRUE(run.prompted_on_connect());
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->name, "Peer");
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->profile, "peer");
    // Copied now, since the prompt is gone after Close and the saved profile is compared with it
    // afterwards.
    const std::string sha1 = opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->certificate.sha1;
    run.click("Trust permanently");
    // The condition reads through the prompt, which works because a trust leaves the dialog open
    // until somebody closes it.
    ASSERT_TRUE(run.frames_until_drawn([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished; }));
    const Texts lines = run.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("Saved to `pki/trusted/certs/")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(session_line)) << lines[1];
    EXPECT_TRUE(run.connected());
    run.click("Close");
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt());
    // A permanent trust also leaves its thumbprint in the saved profile, not only the certificate
    // in the trusted folder.
    EXPECT_EQ(run.on_disk().profiles.at(0).last_trusted_thumbprint, sha1);

    run.restart();
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer"));
    // Gathered over every frame up to the connection. A look at the end alone would miss a prompt
    // that had opened and gone again.
    bool asked = false;
    ASSERT_TRUE(run.frames_until_drawn([&] { return run.connected(); },
                                       [&] { asked = asked || opc_ui_test::PluginProbe::trust(*run.plugin).prompt().has_value(); }));
    EXPECT_FALSE(asked) << "trusted on disk: nobody is asked again";
}

TEST(TrustPeer, ATrustForTheSessionConnectsAndIsAskedForAgainAfterARestart) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const PeerServer at;
    PeerTrustRun run(at.url);
    ua_test::PeerProcess server = start_server(peers, at, run);
    ASSERT_EQ(server.wait_line("ready", 90'000), "ready " + std::to_string(at.port));
    run.start(false);

    ASSERT_TRUE(run.prompted_on_connect());
    run.click("Trust for this session");
    ASSERT_TRUE(run.frames_until_drawn([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished; }));
    EXPECT_EQ(run.lines().at(0), "Trusted until Halvex quits; nothing written to disk");
    EXPECT_TRUE(run.lines().at(1).starts_with(session_line)) << run.lines().at(1);
    EXPECT_TRUE(run.connected());
    run.click("Close");
    // The counterpart to the permanent case: the profile on disk stays without a thumbprint.
    EXPECT_FALSE(run.on_disk().profiles.at(0).last_trusted_thumbprint);

    run.restart();
    // The new run has to ask again, and until it is answered the connection stays down, which the
    // next line checks.
    ASSERT_TRUE(run.prompted_on_connect()) << "a trust for the session ends with the run";
    EXPECT_FALSE(run.connected());
}

TEST(TrustPeer, ARejectionLeavesTheConnectionRejected) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const PeerServer at;
    PeerTrustRun run(at.url);
    ua_test::PeerProcess server = start_server(peers, at, run);
    ASSERT_EQ(server.wait_line("ready", 90'000), "ready " + std::to_string(at.port));
    run.start(false);

    ASSERT_TRUE(run.prompted_on_connect());
    // Empties the toasts gathered so far, so that the comparison below sees the one from the
    // rejection and nothing else.
    run.take_toasts();
    run.click("trust-reject");
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt());
    EXPECT_EQ(run.take_toasts(), Texts{"Certificate rejected: Kept in pki/rejected; no session opened"});
    // The dialog closes with the click, but the row changes only when the engine has answered, so
    // more frames are needed. The row may be missing meanwhile, hence the check before its text is
    // read.
    ASSERT_TRUE(run.frames_until_drawn([&] { return run.row() && run.row()->state_text == "Rejected"; }))
        << (run.row() ? run.row()->state_text : "no row");
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()) << "nothing waits any more";
}

// One run holds both tests, the refused one first: the second prompt then also shows that the
// refusal was not remembered as an answer.
TEST(TrustPeer, ATestSessionKeepsItsTrustForTheSaveAndARefusalStopsIt) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const PeerServer at;
    PeerTrustRun run(at.url);
    ua_test::PeerProcess server = start_server(peers, at, run);
    ASSERT_EQ(server.wait_line("ready", 90'000), "ready " + std::to_string(at.port));
    run.start(false);
    // Waits for the writes of the start to land before the workspace is read. A late one would
    // otherwise look like something the tests had written.
    ASSERT_TRUE(run.writes_done());
    const std::string workspace = hvx_test::read_text(run.workspace());

    // Refused: the test is stopped, not rejected, and asks again next time.
    const auto refused = run.start_test();
    ASSERT_TRUE(refused);
    ASSERT_TRUE(run.frames_until_drawn([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt().has_value(); }));
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->test_session);
    run.take_toasts();
    run.click("trust-reject");
    EXPECT_EQ(run.take_toasts(), Texts{"Test stopped: The certificate was not trusted; nothing was written"});
    // Closed, where a refused saved connection ends as "Rejected".
    ASSERT_TRUE(run.frames_until_drawn([&] { return run.state_of(*refused) == opc_engine::engine::shared::ConnState::Closed; }));

    // Trusted permanently: the thumbprint waits in the test's entry, the session opens and the
    // dialog waits for the test to be closed, as the connection dialog does.
    const auto trusted = run.start_test();
    ASSERT_TRUE(trusted);
    ASSERT_TRUE(run.frames_until_drawn([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt().has_value(); }));
    const std::string sha1 = opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->certificate.sha1;
    run.click("Trust permanently");
    // Waits for the third line and not for `finished`, which a test session does not reach while
    // it is open.
    ASSERT_TRUE(run.frames_until_drawn([&] { return run.lines().size() == 3; }));
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).test_connections.at(*trusted).thumbprint_sha1, sha1) << "kept once carried out";
    EXPECT_TRUE(run.lines()[1].starts_with(session_line)) << run.lines()[1];
    EXPECT_EQ(run.lines()[2], "Closing the test session…");
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished);
    // Plays the part of the connection dialog, which closes its test; without this the prompt
    // would stay at "Closing the test session…".
    opc_ui_test::PluginProbe::live(*run.plugin).engine->send(opc_engine::engine::Disconnect{*trusted});
    ASSERT_TRUE(run.frames_until_drawn([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished; }));
    EXPECT_EQ(run.lines().back(), "Test session closed");
    // Pending writes have to be through before the comparison, or one made by the test could be
    // missed.
    ASSERT_TRUE(run.writes_done());
    EXPECT_EQ(hvx_test::read_text(run.workspace()), workspace) << "a test writes nothing";
}

}  // namespace
