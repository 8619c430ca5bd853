// The connection dialog's Get endpoints and Test connection with a real engine: against
// node-opcua's servers of tests/peers (one with every policy and mode, one with security None
// only) and against the bench simulator.
#include "endpoints_answer.hpp"
#include "plugin_run.hpp"

#include "peer_process.hpp"

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/flow.hpp>

#include <opc_engine/engine/engine.hpp>

#include <hvx_core/unicode_text.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace nc = opc_ui::connection_dialog;
namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using opc_ui::store::SecurityMode;

// Every start_test in these tests gets this fixed point as its time instead of a clock reading.
// The deadline in wait_for is taken from the running steady_clock and has nothing to do with it.
const auto endpoints_t0 = std::chrono::steady_clock::time_point(std::chrono::hours(5));

using opc_ui_test::fetch_endpoints;
using opc_ui_test::wait_for;

// Both policy and mode must match exactly, and the first match wins. The result is an index
// because select_endpoint takes one. The form must already hold an answer, so this comes after a
// successful fetch_endpoints; without a match the result is empty.
std::optional<std::size_t> endpoint_row_with(const nc::Form& form, std::string_view policy, SecurityMode mode) {
    const auto& rows = form.endpoints->rows;
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const nc::EndpointRow& r) {
        return r.policy == policy && r.mode == mode;
    });
    if (it == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(it - rows.begin());
}

// Tests the form as it stands and follows the test connection until its session is up.
::testing::AssertionResult test_until_connected(nc::NewConn& dialog, opc_ui::live::LiveLink& live) {
    nc::start_test(dialog, live, dialog.form.to_profile("test"), "", "", std::nullopt, endpoints_t0);
    // Checked before the wait: if start_test did not get going, dialog.test.conn names no running
    // test, and waiting for it could use up the full 60 s.
    if (dialog.test.phase != nc::TestPhase::Running) return ::testing::AssertionFailure() << "the test did not start";
    const opc_engine::ConnId conn = dialog.test.conn;
    std::optional<shared::ConnState> state;
    // The wait's own result is not needed, because state carries the verdict. After a timeout it
    // holds the last state seen, or nothing if the connection never appeared, and both count as
    // not connected. Failed ends the wait too, so a refused session is reported at once.
    wait_for(live, [&](const shared::State& s) {
        const auto* r = s.connection(conn);
        // The state is copied out while read still runs the callback; the pointer r is not used
        // after that.
        if (r) state = r->state;
        return r && (r->state == shared::ConnState::Connected || r->state == shared::ConnState::Failed);
    });
    if (state != shared::ConnState::Connected) return ::testing::AssertionFailure() << "the session did not come up";
    // Only sends the request; the function returns without waiting for the session to be closed.
    live.engine->send(engine::Disconnect{conn});
    return ::testing::AssertionSuccess();
}

// Members are destroyed in reverse order, so live goes before dir and the folder given to the
// engine as its PKI root outlives the link. An empty peers path makes the node-opcua tests skip.
struct PeerEngine {
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;
    std::string peers = ua_test::peers_dir();

    PeerEngine() {
        engine::StartInputs inputs;
        inputs.pki_root = dir / "pki";
        auto started = engine::EngineHandle::start(std::move(inputs));
        // An ASSERT macro returns from its function and so cannot stand in a constructor. A failed
        // start is recorded here, and the if below keeps an absent handle from being attached. The
        // error is read only when the check fails.
        EXPECT_TRUE(started) << started.error();
        if (started) opc_ui::live::attach_engine(live, std::move(*started));
    }
};

TEST(EndpointDiscovery, NodeOpcuaWithEveryPolicyPreselectsASecureEndpoint) {
    PeerEngine peer;
    if (peer.peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    std::uint16_t port = 0;
    // Node refuses RSA private decryption with PKCS#1 v1.5 padding unless this flag is given. The
    // port variable is handed over here and read into the URL below, so the URL can be built only
    // after this call.
    auto server = hvx_test::start_listening({"node", "--security-revert=CVE-2023-46809",
                                             peer.peers + "/opcua_session_server.js", "0", (peer.dir / "peer").string(),
                                             "gr33n-Lantern"},
                                            port);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.name = "Peer";
    // The blanks around the address are part of the test: the busy line must show the bare host
    // and port, and the answer must still count as current for the untrimmed text.
    dialog.form.url = "  opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer ";
    nc::get_endpoints(dialog, peer.live, nc::Resume::Nothing);
    EXPECT_EQ(dialog.status,
              nc::StatusLine(nc::StatusBusy{"Asking 127.0.0.1:" + std::to_string(port) + " for its endpoints…"}));
    // The first request was sent only to see the busy line. Its id is dropped, and fetch_endpoints
    // then waits for the id that its own get_endpoints call stores.
    dialog.endpoints_request.reset();
    ASSERT_TRUE(fetch_endpoints(dialog, peer.live));
    EXPECT_TRUE(nc::endpoints_current(dialog.form));

    // A reference into the form's stored answer: it and best below stay valid only while
    // form.endpoints is not replaced.
    const auto& rows = dialog.form.endpoints->rows;
    ASSERT_TRUE(endpoint_row_with(dialog.form, "None", SecurityMode::None)) << "the server offers an open endpoint too";
    const auto recommended = nc::recommended_endpoint(rows);
    ASSERT_TRUE(recommended);
    const nc::EndpointRow& best = rows[*recommended];
    EXPECT_EQ(best.mode, SecurityMode::SignAndEncrypt);
    // These two policies score the same, so the server's order decides between them.
    // Aes256_Sha256_RsaPss ranks higher and would win if the server listed it, which would fail
    // this check.
    EXPECT_TRUE(best.policy == "Basic256Sha256" || best.policy == "Aes128_Sha256_RsaOaep") << best.policy;
    for (std::size_t i = 0; i < *recommended; ++i)
        EXPECT_FALSE(rows[i].mode == SecurityMode::SignAndEncrypt &&
                     (rows[i].policy == "Basic256Sha256" || rows[i].policy == "Aes128_Sha256_RsaOaep"))
            << "the first of the best rows wins";
    nc::select_endpoint(dialog.form, *recommended);
    EXPECT_EQ(dialog.form.policy, best.policy);
    EXPECT_EQ(dialog.form.mode, SecurityMode::SignAndEncrypt);
    EXPECT_EQ(dialog.form.login_kind, nc::LoginKind::Anonymous) << "the server takes anonymous logins";

    // One character more, and the next test asks again first.
    dialog.form.url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer2";
    EXPECT_FALSE(nc::endpoints_current(dialog.form));
    // True tells the caller to hold its action back until the answer is there, and resume
    // remembers which action that was. The second call, with Save, replaces Test, so the latest
    // press is the one that counts.
    EXPECT_TRUE(nc::endpoints_first(dialog, peer.live, nc::Resume::Test));
    EXPECT_EQ(dialog.resume, nc::Resume::Test);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusBusy{"Getting endpoints…"}));
    EXPECT_TRUE(nc::endpoints_first(dialog, peer.live, nc::Resume::Save)) << "still waiting: only the resume changes";
    EXPECT_EQ(dialog.resume, nc::Resume::Save);

    // A test over the open endpoint, picked by hand: the session comes up and is closed again.
    dialog.form.url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    // Nothing was fetched into the form for the longer address, so its rows are still those of
    // /peer, and the restored URL matches them again. The id of the waiting request is dropped
    // unread.
    dialog.endpoints_request.reset();
    nc::select_endpoint(dialog.form, *endpoint_row_with(dialog.form, "None", SecurityMode::None));
    EXPECT_TRUE(test_until_connected(dialog, peer.live));
}

TEST(EndpointDiscovery, NodeOpcuaWithSecurityNoneOnlyIsNeverPreselected) {
    PeerEngine peer;
    if (peer.peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    std::uint16_t port = 0;
    auto server = hvx_test::start_listening({"node", peer.peers + "/opcua_server.js", "0"}, port);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.name = "Open peer";
    dialog.form.url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    ASSERT_TRUE(fetch_endpoints(dialog, peer.live));
    const auto& rows = dialog.form.endpoints->rows;
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        EXPECT_EQ(r.mode, SecurityMode::None);
        EXPECT_EQ(nc::endpoint_label(r), "None · insecure");
    }
    EXPECT_EQ(nc::recommended_endpoint(rows), std::nullopt) << "nothing is preselected";
    EXPECT_EQ(dialog.form.selected_endpoint, std::nullopt);
    // fetch_endpoints fills only form.endpoints. Policy and mode change when a row is selected,
    // and with no recommendation nobody has selected one.
    EXPECT_EQ(dialog.form.policy, "Basic256Sha256") << "the form keeps its own choice";

    // The default choice is refused by the server; the advice names what it offers.
    ASSERT_TRUE(nc::validate(dialog.form).empty());
    // The form still asks for Basic256Sha256 on a server that has only None, so Failed is the
    // state to wait for. A session that came up instead would let the wait run out and fail the
    // test.
    nc::start_test(dialog, peer.live, dialog.form.to_profile("test"), "", "", std::nullopt, endpoints_t0);
    const opc_engine::ConnId conn = dialog.test.conn;
    ASSERT_TRUE(wait_for(peer.live, [&](const shared::State& s) {
        const auto* r = s.connection(conn);
        return r && r->state == shared::ConnState::Failed;
    }));
    const auto failure = peer.live.shared->read(
        [&](const shared::State& s) { return opc_ui::live::connection_failure(*s.connection(conn)); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, nc::FailureKind::PolicyRefused) << failure->text;
    // No dialog frame runs here to end the test phase, so it is reset by hand. Left at Running, it
    // would also let test_until_connected below pass its start check without a new test having
    // begun.
    dialog.test.phase = nc::TestPhase::None;
    nc::explain_refused_security(dialog);
    ASSERT_TRUE(dialog.security_advice);
    EXPECT_EQ(dialog.security_advice->title, "The server only offers None (no security).");
    EXPECT_EQ(dialog.security_advice->detail, "Use None");

    // Pressing the advice's button is the user's own choice of the open endpoint.
    nc::pick_offered_endpoint(dialog, peer.live);
    // Row 0 is what offered_endpoint yields for a list of None rows, although recommended_endpoint
    // yields nothing for the same list.
    EXPECT_EQ(dialog.form.selected_endpoint, 0u);
    EXPECT_EQ(dialog.form.policy, "None");
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusResult{"Using None", "press Test connection to try it", true}));
    EXPECT_FALSE(dialog.security_advice);
    EXPECT_TRUE(test_until_connected(dialog, peer.live));
}

TEST(EndpointDiscovery, ADiscoveryOfAServerThatIsDownFailsAsUnreachable) {
    PeerEngine peer;
    hvx_test::RefusingPort down;
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.url = "opc.tcp://127.0.0.1:" + std::to_string(down.port());
    // The steps of fetch_endpoints are written out because that helper treats anything but an
    // endpoint list as a failure, and here EndpointsFailed is the expected outcome.
    nc::get_endpoints(dialog, peer.live, nc::Resume::Nothing);
    ASSERT_TRUE(dialog.endpoints_request);
    const opc_engine::RequestId request = *dialog.endpoints_request;
    ASSERT_TRUE(wait_for(peer.live, [&](const shared::State& s) { return s.results.contains(request); }));
    const auto entry = peer.live.shared->take_result(request);
    // The pointer looks into entry, which therefore has to stay alive until the status is built.
    const auto* failed = std::get_if<shared::EndpointsFailed>(&entry->outcome);
    ASSERT_TRUE(failed);
    const auto status = nc::endpoints_failure_status(*failed);
    ASSERT_TRUE(std::holds_alternative<nc::StatusResult>(status));
    EXPECT_EQ(std::get<nc::StatusResult>(status).title, "Unreachable");
}

TEST(EndpointDiscovery, TheBenchSimulatorThroughThePluginsEngine) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    // The bench address is not there from the start: frames have to run until the plugin has set
    // it, and only then may bench_url be dereferenced.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    opc_ui::live::LiveLink& live = opc_ui_test::PluginProbe::live(*run.plugin);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.name = "Bench";
    dialog.form.url = *live.bench_url;
    ASSERT_TRUE(fetch_endpoints(dialog, live));
    const auto& rows = dialog.form.endpoints->rows;
    const auto recommended = nc::recommended_endpoint(rows);
    ASSERT_TRUE(recommended);
    EXPECT_FALSE(nc::insecure_endpoint(rows[*recommended]));
    nc::select_endpoint(dialog.form, *recommended);
    EXPECT_EQ(dialog.form.mode, rows[*recommended].mode);

    const auto open = endpoint_row_with(dialog.form, "None", SecurityMode::None);
    ASSERT_TRUE(open) << "the bench offers its open endpoint beside the secure ones";
    nc::select_endpoint(dialog.form, *open);
    // Selecting a row can switch the login kind to one the row offers. The form has no credentials
    // filled in, so the anonymous login is set after the selection, not before it.
    dialog.form.login_kind = nc::LoginKind::Anonymous;
    EXPECT_TRUE(test_until_connected(dialog, live));
    EXPECT_TRUE(live.test_connections.contains(dialog.test.conn));
}

// A dialog closed while its test still connects (Save pressed during the test) ends the test: the
// test session does not come up unseen and stay.
TEST(EndpointDiscovery, ADialogClosedDuringItsTestEndsTheTestSession) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    opc_ui::live::LiveLink& live = opc_ui_test::PluginProbe::live(*run.plugin);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.name = "Bench";
    dialog.form.url = *live.bench_url;
    ASSERT_TRUE(fetch_endpoints(dialog, live));
    const auto open = endpoint_row_with(dialog.form, "None", SecurityMode::None);
    ASSERT_TRUE(open);
    nc::select_endpoint(dialog.form, *open);
    dialog.form.login_kind = nc::LoginKind::Anonymous;
    nc::start_test(dialog, live, dialog.form.to_profile("test"), "", "", std::nullopt, endpoints_t0);
    ASSERT_EQ(dialog.test.phase, nc::TestPhase::Running);
    const opc_engine::ConnId conn = dialog.test.conn;
    // Called straight after the start, with no wait for the session in between. The id was copied
    // first because the wait below needs it whatever forget_tests leaves in the dialog.
    nc::forget_tests(dialog, live);
    std::optional<shared::ConnState> settled;
    ASSERT_TRUE(wait_for(live, [&](const shared::State& s) {
        const auto* r = s.connection(conn);
        // Connected ends the wait as well, so a session that came up fails the check below at
        // once. A connection that is missing or still connecting keeps the wait going.
        if (r && (r->state == shared::ConnState::Connected || r->state == shared::ConnState::Closed)) settled = r->state;
        return settled.has_value();
    }));
    EXPECT_EQ(settled, shared::ConnState::Closed) << "the test session came up with no dialog to end it";
}

}  // namespace
