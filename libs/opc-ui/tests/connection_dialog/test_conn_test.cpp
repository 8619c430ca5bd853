// Starting a test connection from the dialog, the status line of its failures, and what the last
// outcome leaves; without an engine, and against a real engine with a server that is not there.
#include "live_fixture.hpp"

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/flow.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/stack/failure.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

namespace nc = opc_ui::connection_dialog;
namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using Reason = opc_engine::stack::FailureKind;

// Handed to start_test as the current time and compared unchanged with test.started, which a
// reading of the real clock would not allow.
const auto test_conn_t0 = std::chrono::steady_clock::time_point(std::chrono::hours(5));

// Policy and mode are both None, which goes with an engine started without preparing a
// certificate.
opc_ui::store::Profile tested_profile(std::string url) {
    opc_ui::store::Profile p;
    p.id = "test";
    p.name = "Pump house";
    p.url = std::move(url);
    p.policy = "None";
    p.mode = opc_ui::store::SecurityMode::None;
    return p;
}

// A real engine whose connections go through the real stack.
struct EngineFixture {
    // The folder is declared before the link on purpose or not, but the order matters: members are
    // destroyed in reverse, so the link goes first and the folder with the engine's pki directory
    // is removed after it.
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;

    EngineFixture() {
        engine::StartInputs inputs;
        inputs.pki_root = dir / "pki";
        inputs.prepare_certificate = false;
        auto started = engine::EngineHandle::start(std::move(inputs));
        // A constructor cannot use ASSERT, which returns from the function. A failed start is
        // reported here and leaves the link without an engine, so tests that need one assert
        // live.engine themselves. The error is read only when the expectation fails.
        EXPECT_TRUE(started) << started.error();
        if (started) opc_ui::live::attach_engine(live, std::move(*started));
    }

    // Waits on the engine's own changes, at most 30 s.
    template <class F>
    bool wait_for(F&& holds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (live.shared->read(holds)) return true;
            // Each wait ends after 100 ms at the latest. A change that falls between the read and
            // the wait is thus noticed a little later and not missed for good.
            live.shared->changed.wait_for(std::chrono::milliseconds(100));
        }
        // One more look after the deadline, so a change during the last wait still counts.
        return live.shared->read(holds);
    }
    std::optional<shared::ConnRecord> record(opc_engine::ConnId conn) {
        // The record is copied out while the state is being read. The caller gets its own copy,
        // which later changes by the engine do not touch, or nullopt for an unknown connection.
        return live.shared->read([&](const shared::State& s) -> std::optional<shared::ConnRecord> {
            if (const auto* r = s.connection(conn)) return *r;
            return std::nullopt;
        });
    }
};

TEST(TestConnection, EveryFailureKindHasItsTitle) {
    // The loop checks the rows written here and nothing else, so a new failure kind needs its own
    // row. The text "why" must come through unchanged as the detail.
    const std::pair<nc::FailureKind, const char*> titles[] = {
        {nc::FailureKind::Unreachable, "Unreachable"},
        {nc::FailureKind::Rejected, "Certificate rejected"},
        {nc::FailureKind::NotTrusted, "Not trusted by the server"},
        {nc::FailureKind::LoginRefused, "Login refused"},
        {nc::FailureKind::PasswordUnprotected, "Not sent: a password in clear text"},
        {nc::FailureKind::PolicyRefused, "Security not offered"},
        {nc::FailureKind::KeyPassphrase, "Key passphrase"},
        {nc::FailureKind::Other, "Connection failed"},
    };
    for (const auto& [kind, title] : titles)
        EXPECT_EQ(nc::failure_status(kind, "why"), nc::StatusLine(nc::StatusResult{title, "why", false})) << title;
}

TEST(TestConnection, AFailedGetEndpointsReadsAsItsKind) {
    struct Case {
        Reason reason;
        const char* title;
    };
    // The stack tells more reasons apart than the dialog has titles for. TooManySessions and
    // Status both end as "Connection failed", and the difference is left to the detail, which must
    // be the text of explain_status.
    const Case cases[] = {
        {Reason::Unreachable, "Unreachable"},
        {Reason::ClientNotTrusted, "Not trusted by the server"},
        {Reason::SecurityPolicyRejected, "Security not offered"},
        {Reason::TooManySessions, "Connection failed"},
        {Reason::Status, "Connection failed"},
    };
    for (const Case& c : cases) {
        const opc_engine::stack::ConnectFailure failure{c.reason, 0x80AB0000, "no route to host"};
        const auto status = nc::endpoints_failure_status({failure, 0x80AB0000});
        EXPECT_EQ(status, nc::StatusLine(nc::StatusResult{c.title, opc_engine::stack::explain_status(failure), false}))
            << c.title;
    }
}

TEST(TestConnection, WithoutAnEngineNothingStartsAndNothingWaits) {
    opc_ui_test::LiveFixture fixture(false);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    // The refusal has to be complete: a result in the status line, the phase still None, and no
    // entry among the test connections. A leftover of any of these would look like a test that
    // never ends.
    nc::start_test(dialog, fixture.live, tested_profile("opc.tcp://plc-7:4840"), "", "", std::nullopt, test_conn_t0);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusResult{"Could not start the test", "The engine is not running.", false}));
    EXPECT_EQ(dialog.test.phase, nc::TestPhase::None);
    EXPECT_TRUE(fixture.live.test_connections.empty());

    dialog.form.url = "opc.tcp://plc-7:4840";
    nc::get_endpoints(dialog, fixture.live, nc::Resume::Nothing);
    EXPECT_EQ(dialog.status,
              nc::StatusLine(nc::StatusResult{"No engine", "this run has no engine to ask (OPC_UI_FIXTURE)", false}));
    EXPECT_FALSE(dialog.endpoints_request);
    // False tells the caller that it need not wait for an answer and can go on. With no engine to
    // answer, waiting would never end.
    EXPECT_FALSE(nc::endpoints_first(dialog, fixture.live, nc::Resume::Test)) << "the test goes on without endpoints";
}

TEST(TestConnection, AnInvalidAddressNeverReachesTheEngine) {
    EngineFixture f;
    ASSERT_TRUE(f.live.engine);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.url = "plc-7:4840";
    // The result of an earlier request. It has to survive, since the refused address starts no new
    // one.
    dialog.status = nc::StatusResult{"2 endpoints", "", true};
    const auto url_problem = nc::validate_url(dialog.form.url);
    ASSERT_TRUE(url_problem);
    const nc::FormProblem name_problem{nc::FormField::Name, "Give the connection a name."};
    // The address's problem is put first on purpose of the check below: its old entry is taken out
    // and a new one appended, so the expected order is name, then address. Without the removal
    // there would be two entries for Url.
    dialog.problems = {*url_problem, name_problem};
    // Asking for the next id uses one up. If nothing else draws an id, the second call further
    // down returns exactly one more; a request sent in between would make the difference 2.
    const auto requests_before = f.live.engine->next_request_id();

    EXPECT_FALSE(nc::endpoints_first(dialog, f.live, nc::Resume::Test)) << "the caller's validation stops it";
    EXPECT_EQ(dialog.problems, (std::vector<nc::FormProblem>{name_problem, *url_problem}))
        << "only the address's problem is replaced";
    EXPECT_EQ(dialog.section, nc::Section::Endpoint);
    EXPECT_FALSE(dialog.endpoints_request);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusResult{"2 endpoints", "", true}));
    EXPECT_EQ(f.live.engine->next_request_id().value, requests_before.value + 1) << "no request id was drawn";
}

TEST(TestConnection, TwoTestsGetTheirOwnIdsAndTheSavedProfileTheyEdit) {
    EngineFixture f;
    ASSERT_TRUE(f.live.engine);
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    // Hint and advice stand for the leftovers of an earlier test. start_test must clear both, or
    // they would be shown next to the new test.
    dialog.untrusted_hint = true;
    dialog.security_advice = nc::SecurityAdvice{"The server only offers None (no security).", "Use None"};
    // A port that refuses every connection: the engine's own connect path fails the way it fails
    // for a server that is down.
    hvx_test::RefusingPort down;
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(down.port()) + "/ua";
    nc::start_test(dialog, f.live, tested_profile(url), "", "", std::nullopt, test_conn_t0);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusBusy{"Connecting…"}));
    EXPECT_EQ(dialog.test.phase, nc::TestPhase::Running);
    EXPECT_EQ(dialog.test.started, test_conn_t0);
    EXPECT_FALSE(dialog.untrusted_hint);
    EXPECT_FALSE(dialog.security_advice);
    const opc_engine::ConnId first = dialog.test.conn;
    // The dialog remembers which connection was tested and at which address, apart from the
    // running session in dialog.test.
    ASSERT_TRUE(dialog.tested);
    EXPECT_EQ(dialog.tested->conn, first);
    EXPECT_EQ(dialog.tested->url, url);
    EXPECT_EQ(f.live.test_connections.at(first).profile_id, std::nullopt) << "a new connection edits no saved one";

    // clear_outcome is for finished tests. While the phase is Running it must leave the status
    // alone, or "Connecting…" would vanish under a test that still runs.
    nc::clear_outcome(dialog);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusBusy{"Connecting…"})) << "a running test keeps its status";

    ASSERT_TRUE(f.wait_for([&](const shared::State& s) {
        const auto* r = s.connection(first);
        return r && r->state == shared::ConnState::Failed;
    }));
    // The record can be dereferenced because the wait above has just seen it in the Failed state.
    const auto failure = opc_ui::live::connection_failure(*f.record(first));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, nc::FailureKind::Unreachable);
    EXPECT_EQ(nc::failure_status(failure->kind, failure->text),
              nc::StatusLine(nc::StatusResult{"Unreachable", failure->text, false}));

    // No frame follows the engine in this test, so the phase is set back by hand before the next
    // start.
    dialog.test.phase = nc::TestPhase::None;
    // This time a saved profile's id is passed along and must be stored with the connection. The
    // first test's entry stays beside it, so the map holds two.
    nc::start_test(dialog, f.live, tested_profile(url), "", "", std::string("pump-house"), test_conn_t0);
    const opc_engine::ConnId second = dialog.test.conn;
    EXPECT_NE(second, first);
    EXPECT_EQ(f.live.test_connections.at(second).profile_id, "pump-house");
    EXPECT_EQ(f.live.test_connections.size(), 2u);
    ASSERT_TRUE(f.wait_for([&](const shared::State& s) {
        const auto* r = s.connection(second);
        return r && r->state == shared::ConnState::Failed;
    }));
    EXPECT_EQ(f.record(first)->state, shared::ConnState::Failed) << "the first test's record is its own";

    // With no test running, the same call as before now does clear the status.
    dialog.test.phase = nc::TestPhase::None;
    nc::clear_outcome(dialog);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusNone{}));
}

TEST(TestConnection, AProfileTheEngineCannotUseDoesNotStart) {
    EngineFixture f;
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    opc_ui::store::Profile p = tested_profile("opc.tcp://plc-7:4840");
    // The name is refused while the profile is turned into something the engine can use, so the
    // test ends with a message that names the policy, and no connection is registered.
    p.policy = "Basic512";
    nc::start_test(dialog, f.live, p, "", "", std::nullopt, test_conn_t0);
    const auto* status = std::get_if<nc::StatusResult>(&dialog.status);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->title, "Could not start the test");
    EXPECT_EQ(status->detail, "Halvex does not know the security policy Basic512.");
    EXPECT_EQ(dialog.test.phase, nc::TestPhase::None);
    EXPECT_TRUE(f.live.test_connections.empty());
}

TEST(TestConnection, ValidationShowsTheFirstProblemsSection) {
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    // A status from earlier work must not stay beside fresh problems, so a failed validation also
    // resets it to StatusNone.
    dialog.status = nc::StatusBusy{"Getting endpoints…"};
    dialog.form.name = "Pump house";
    dialog.form.url = "plc-7:4840";
    ASSERT_TRUE(nc::validate_and_show(dialog));
    ASSERT_FALSE(dialog.problems.empty());
    EXPECT_EQ(dialog.problems.front().field, nc::FormField::Url);
    EXPECT_EQ(dialog.section, nc::Section::Endpoint);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusNone{}));

    // With the address corrected, false means there is nothing to stop for, and the problems of
    // the first run must be gone from the list.
    dialog.form.url = "opc.tcp://plc-7:4840";
    EXPECT_FALSE(nc::validate_and_show(dialog));
    EXPECT_TRUE(dialog.problems.empty());
}

}  // namespace
