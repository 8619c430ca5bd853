// The connection dialog's per-frame steps that need no window: a Get endpoints answer taken into
// the form, the test session followed through the engine's states, and the plain-password stop.
#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/show.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace nc = opc_ui::connection_dialog;
namespace shared = opc_engine::engine::shared;
using opc_engine::SecurityPolicy;
using opc_ui::store::SecurityMode;
using namespace std::chrono_literals;

// One address serves the form, the reply and every endpoint row, so an answer matches the dialog
// by default. A test that needs a mismatch changes the form's url.
constexpr const char* bench_url = "opc.tcp://127.0.0.1:4841/halvex";

// The address and the tokens are the same for each row built here, so the rows differ only in
// policy and mode, the two values by which a choice is found again.
shared::EndpointSummary steps_endpoint(SecurityPolicy policy, opc_engine::SecurityMode mode,
                                       std::vector<shared::TokenSummary> tokens = {{0, 255}, {1, 255}}) {
    return shared::EndpointSummary{bench_url, std::move(tokens), mode, policy, 0};
}

shared::EndpointsReply reply_of(std::vector<shared::EndpointSummary> endpoints) {
    shared::EndpointsReply reply;
    reply.url = bench_url;
    reply.endpoints = std::move(endpoints);
    return reply;
}

// None, Basic256Sha256 Sign, Basic256Sha256 Sign & Encrypt: the last one is the recommendation.
shared::EndpointsReply three_endpoints() {
    return reply_of({steps_endpoint(SecurityPolicy::None, opc_engine::SecurityMode::None),
                     steps_endpoint(SecurityPolicy::Basic256Sha256, opc_engine::SecurityMode::Sign),
                     steps_endpoint(SecurityPolicy::Basic256Sha256, opc_engine::SecurityMode::SignAndEncrypt)});
}

// Builds a dialog in the state it has while a Get endpoints request is out: a request id is
// stored, and resume says what should go on once the answer is there. No engine is involved, so
// the id 7 is arbitrary.
nc::NewConn waiting_dialog(bool editing, nc::Resume resume) {
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    if (editing) {
        opc_ui::store::Profile saved;
        saved.id = "press";
        saved.name = "Press";
        saved.url = bench_url;
        // The saved choice equals the second row of three_endpoints and not the recommended third.
        // An edit that kept its choice selects index 1, one that was overruled would select index
        // 2, so the two can be told apart.
        saved.policy = "Basic256Sha256";
        saved.mode = SecurityMode::Sign;
        dialog = nc::NewConn::open_edit(saved, nc::SecretState::Absent, nc::SecretState::Absent,
                                        nc::Section::General, std::nullopt);
    }
    dialog.form.url = bench_url;
    dialog.endpoints_request = opc_engine::RequestId{7};
    dialog.resume = resume;
    return dialog;
}

// A status of another kind becomes a result with the title "(no result)". A comparison then fails
// with readable values, where a plain std::get would throw.
nc::StatusResult result_of(const nc::NewConn& dialog) {
    const auto* result = std::get_if<nc::StatusResult>(&dialog.status);
    return result ? *result : nc::StatusResult{"(no result)", "", false};
}

TEST(ConnDialogEndpointsAnswer, SelectsARowSaysTheCountAndResumesTheWaitingAction) {
    struct Case {
        const char* name;
        bool editing;
        nc::Resume resume;
        shared::EndpointsReply reply;
        std::optional<std::size_t> selected;
        nc::StatusResult status;
        std::optional<nc::DialogAction> again;
    };
    // A new connection takes the recommended row, index 2 of three. An edit looks for its stored
    // policy and mode instead: Basic256Sha256 with Sign is index 1. When the reply offers only an
    // Aes256 row there is no match, so nothing is selected and the detail stays empty, yet the
    // status is ok and the waiting action still goes on.
    const std::vector<Case> cases{
        {"an explicit ask takes the recommendation", false, nc::Resume::Nothing, three_endpoints(), 2,
         {"3 endpoints", "preselected Basic256Sha256 · SignAndEncrypt", true}, std::nullopt},
        {"a new connection's save takes the recommendation and saves", false, nc::Resume::Save, three_endpoints(), 2,
         {"3 endpoints", "preselected Basic256Sha256 · SignAndEncrypt", true}, nc::DialogAction::Save},
        {"an edit on its way to a test keeps its own choice", true, nc::Resume::Test, three_endpoints(), 1,
         {"3 endpoints", "preselected Basic256Sha256 · Sign", true}, nc::DialogAction::Test},
        {"an edit whose choice is gone keeps it and selects nothing", true, nc::Resume::SaveAndConnect,
         reply_of({steps_endpoint(SecurityPolicy::Aes256Sha256RsaPss, opc_engine::SecurityMode::SignAndEncrypt)}),
         std::nullopt, {"1 endpoint", "", true}, nc::DialogAction::SaveAndConnect},
        {"one row is one endpoint", false, nc::Resume::Nothing,
         reply_of({steps_endpoint(SecurityPolicy::Basic256Sha256, opc_engine::SecurityMode::Sign)}), 0,
         {"1 endpoint", "preselected Basic256Sha256 · Sign", true}, std::nullopt},
        {"no rows read 0 endpoints", false, nc::Resume::Nothing, reply_of({}), std::nullopt,
         {"0 endpoints", "", true}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc::NewConn dialog = waiting_dialog(c.editing, c.resume);
        nc::endpoints_answer(dialog, c.reply);
        // The request id and resume have to be cleared along with the answer. If resume stayed
        // set, a later answer would start the same action again.
        EXPECT_FALSE(dialog.endpoints_request);
        EXPECT_EQ(dialog.resume, nc::Resume::Nothing);
        ASSERT_TRUE(dialog.form.endpoints);
        // The address the rows came from is stored next to them, so it can be told later whether
        // they still belong to the address in the form.
        EXPECT_EQ(dialog.form.endpoints->fetched_url, bench_url);
        EXPECT_EQ(dialog.form.selected_endpoint, c.selected);
        EXPECT_EQ(result_of(dialog), c.status);
        // The resumed action is only put into action, not carried out here. With Resume::Nothing
        // it stays empty, as in the explicit ask.
        EXPECT_EQ(dialog.action, c.again);
    }
}

TEST(ConnDialogEndpointsAnswer, AnAddressEditedWhileWaitingDropsTheSave) {
    nc::NewConn dialog = waiting_dialog(false, nc::Resume::Save);
    // The request was sent for bench_url, and the user has typed another address since. The save
    // must not go on with endpoints of the old server, but the count is still shown.
    dialog.form.url = "opc.tcp://10.0.0.9:4840";
    nc::endpoints_answer(dialog, three_endpoints());
    EXPECT_FALSE(dialog.action) << "the answer is for another address";
    EXPECT_EQ(result_of(dialog).title, "3 endpoints");
}

TEST(ConnDialogEndpointsAnswer, AFailureLetsOnlyAPlainSaveGoOn) {
    const shared::Outcome unreachable =
        shared::EndpointsFailed{opc_engine::stack::ConnectFailure{opc_engine::stack::FailureKind::Unreachable, 0,
                                                                  "connection refused"},
                                0};
    // Browsed is a valid outcome of the engine but not an answer to this question. It takes the
    // same path as a failure, with its own detail text, checked at the end of this test.
    const shared::Outcome browsed = shared::Browsed{};
    struct Case {
        nc::Resume resume;
        shared::Outcome outcome;
        std::string title;
        std::optional<nc::DialogAction> again;
    };
    // After a failure a plain Save goes on, so a connection can be stored while its server is
    // down. SaveAndConnect and Test are dropped: the server they would talk to next has just been
    // unreachable.
    const std::vector<Case> cases{
        {nc::Resume::Save, unreachable, "Unreachable", nc::DialogAction::Save},
        {nc::Resume::SaveAndConnect, unreachable, "Unreachable", std::nullopt},
        {nc::Resume::Test, unreachable, "Unreachable", std::nullopt},
        {nc::Resume::Nothing, browsed, "Connection failed", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.resume));
        nc::NewConn dialog = waiting_dialog(false, c.resume);
        nc::endpoints_answer(dialog, c.outcome);
        EXPECT_FALSE(dialog.endpoints_request);
        EXPECT_EQ(dialog.resume, nc::Resume::Nothing);
        EXPECT_EQ(result_of(dialog).title, c.title);
        EXPECT_FALSE(result_of(dialog).ok);
        EXPECT_EQ(dialog.action, c.again);
        // The resumed save passes the endpoint step again. Without this flag it would ask the same
        // server once more, fail and resume again, so the flag is set exactly when an action is
        // resumed.
        EXPECT_EQ(dialog.skip_endpoints_once, c.again.has_value()) << "the save does not ask again";
        EXPECT_EQ(dialog.endpoints_failed, c.again.has_value()) << "its notice says the endpoints were not checked";
    }
    nc::NewConn dialog = waiting_dialog(false, nc::Resume::Nothing);
    nc::endpoints_answer(dialog, browsed);
    EXPECT_EQ(result_of(dialog).detail, "The engine answered with something else than endpoints.");
}

// A fixed point in time, not the clock's now. The tests pass t0 plus some milliseconds to
// follow_test, so the durations are exact and nobody has to wait.
const auto t0 = std::chrono::steady_clock::time_point(std::chrono::hours(3));

// The session starts at t0 with no elapsed time. The connection id is made up, as follow_test gets
// the engine's state handed in through TestSeen.
nc::NewConn testing_dialog(nc::TestPhase phase) {
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.form.url = bench_url;
    dialog.test = nc::TestSession{phase, t0, 0, opc_engine::ConnId{41}};
    return dialog;
}

// Policy and mode are the same in every state, including failed ones. They are the two names that
// the line for a successful test spells out.
nc::TestSeen seen(shared::ConnState state, std::optional<opc_ui::live::ConnectionFailure> failure = std::nullopt) {
    return nc::TestSeen{state, std::move(failure), "Basic256Sha256", SecurityMode::SignAndEncrypt};
}

opc_ui::live::ConnectionFailure failure(opc_ui::live::FailureKind kind, std::string text) {
    return opc_ui::live::ConnectionFailure{std::move(text), std::nullopt, kind};
}

TEST(ConnDialogTestSession, FollowsTheEngineFromConnectingToClosed) {
    nc::NewConn dialog = testing_dialog(nc::TestPhase::Running);
    // While the session is being set up, follow_test only changes the status text. The phase stays
    // Running and there is nothing for the caller to do.
    EXPECT_EQ(nc::follow_test(dialog, seen(shared::ConnState::Connecting), t0 + 10ms), nc::TestFollowUp::Nothing);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusBusy{"Connecting…"}));
    nc::follow_test(dialog, seen(shared::ConnState::AwaitingTrust), t0 + 20ms);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusBusy{"Waiting for your decision on the server's certificate…"}));

    // The first Connected ends the measurement: 187 ms after t0 become elapsed_ms, the phase goes
    // to Closing, and the caller is told to disconnect. A test connection is not kept open after
    // it has succeeded.
    EXPECT_EQ(nc::follow_test(dialog, seen(shared::ConnState::Connected), t0 + 187ms), nc::TestFollowUp::Disconnect);
    EXPECT_EQ(dialog.test.phase, nc::TestPhase::Closing);
    EXPECT_EQ(dialog.test.elapsed_ms, 187u);
    EXPECT_EQ(dialog.status, nc::StatusLine(nc::StatusBusy{"Closing the test session…"}));
    // Until the engine has closed the session, later frames still see Connected. The Closing phase
    // keeps them from asking for a second disconnect and from overwriting 187 with 300.
    EXPECT_EQ(nc::follow_test(dialog, seen(shared::ConnState::Connected), t0 + 300ms), nc::TestFollowUp::Nothing)
        << "the disconnect is sent once";
    EXPECT_EQ(dialog.test.elapsed_ms, 187u);

    // Closed arrives at 320 ms, but the result names the 187 ms until activation, so the time for
    // closing does not count. The success line appears only now, when the session is really gone.
    nc::follow_test(dialog, seen(shared::ConnState::Closed), t0 + 320ms);
    EXPECT_EQ(dialog.test.phase, nc::TestPhase::None);
    EXPECT_EQ(result_of(dialog),
              (nc::StatusResult{"Session activated in 187 ms", "Basic256Sha256 · SignAndEncrypt · session closed", true}));
}

TEST(ConnDialogTestSession, EndingsBeforeTheSessionWasUp) {
    using opc_ui::live::FailureKind;
    struct Case {
        const char* name;
        nc::TestSeen seen;
        nc::StatusResult status;
        nc::Section section;
        bool untrusted_hint;
    };
    // Closed means something else here than in the test above: the phase is still Running, so the
    // session was never up, and the result is "Test stopped" and not a success. Of the failures,
    // only the refused login changes the section, and only NotTrusted sets the hint that brings up
    // the trust banner.
    const std::vector<Case> cases{
        {"the user did not trust the certificate", seen(shared::ConnState::Closed),
         {"Test stopped", "the certificate was not trusted; nothing was written · session closed", false},
         nc::Section::General, false},
        {"a refused login jumps to Identity", seen(shared::ConnState::Failed, failure(FailureKind::LoginRefused, "Bad_UserAccessDenied")),
         {"Login refused", "Bad_UserAccessDenied", false}, nc::Section::Identity, false},
        {"a server that does not trust us sets the hint",
         seen(shared::ConnState::Failed, failure(FailureKind::NotTrusted, "Bad_SecurityChecksFailed")),
         {"Not trusted by the server", "Bad_SecurityChecksFailed", false}, nc::Section::General, true},
        {"a failure without details", seen(shared::ConnState::Failed), {"Connection failed", "", false},
         nc::Section::General, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc::NewConn dialog = testing_dialog(nc::TestPhase::Running);
        // All of these are final in one step. There is no session to disconnect, so the follow-up
        // is Nothing and the phase goes straight from Running to None.
        EXPECT_EQ(nc::follow_test(dialog, c.seen, t0 + 50ms), nc::TestFollowUp::Nothing);
        EXPECT_EQ(dialog.test.phase, nc::TestPhase::None);
        EXPECT_EQ(result_of(dialog), c.status);
        EXPECT_EQ(dialog.section, c.section);
        EXPECT_EQ(dialog.untrusted_hint, c.untrusted_hint);
    }
}

TEST(ConnDialogTestSession, ARefusedSecurityChoiceIsExplainedFromCurrentEndpointsOrAsksForThem) {
    const auto refused = seen(shared::ConnState::Failed, failure(opc_ui::live::FailureKind::PolicyRefused, "refused"));
    nc::NewConn stale = testing_dialog(nc::TestPhase::Running);
    // This form holds no endpoints, so there is nothing to explain the refusal with. The caller is
    // asked to fetch them first.
    EXPECT_EQ(nc::follow_test(stale, refused, t0), nc::TestFollowUp::AskEndpoints);

    nc::NewConn current = testing_dialog(nc::TestPhase::Running);
    current.form.policy = "Aes256_Sha256_RsaPss";
    // These endpoints were fetched from the address that is in the form, so they can be used at
    // once. None of the three rows has the Aes256 policy set above, which is what the advice must
    // say, and its title is also the title of the status line.
    current.form.endpoints = nc::endpoints_from_reply(bench_url, three_endpoints());
    EXPECT_EQ(nc::follow_test(current, refused, t0), nc::TestFollowUp::Nothing);
    ASSERT_TRUE(current.security_advice);
    EXPECT_EQ(result_of(current).title, current.security_advice->title);
    EXPECT_NE(current.security_advice->title.find("does not offer Aes256_Sha256_RsaPss"), std::string::npos)
        << current.security_advice->title;
}

TEST(ConnDialogPlainPassword, AUserNameOverAnUnprotectedTokenStopsAndShowsIdentity) {
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    // A user name login is needed for the check to have a password to protect. With policy None
    // and mode None neither the token nor the channel encrypts it.
    dialog.form.login_kind = nc::LoginKind::UserName;
    dialog.form.user = "operator";
    dialog.form.policy = "None";
    dialog.form.mode = SecurityMode::None;
    // True means the caller has to stop. The function has then already written the status and
    // opened Identity, so nothing more needs to be shown.
    ASSERT_TRUE(nc::stop_plain_password(dialog));
    EXPECT_EQ(dialog.section, nc::Section::Identity);
    EXPECT_EQ(result_of(dialog),
              (nc::StatusResult{"Not sent: a password in clear text",
                                "the password would travel in clear text. The user token policy is None and the "
                                "channel is not Sign & Encrypt. Pick an endpoint that is Sign & Encrypt, or whose "
                                "token policy encrypts the password.",
                                false}));

    nc::NewConn encrypted = nc::NewConn::open_new(std::nullopt);
    encrypted.form.login_kind = nc::LoginKind::UserName;
    encrypted.form.policy = "None";
    // Only the mode makes the difference: the policy is None as before, but Sign & Encrypt on the
    // channel is enough. The dialog must then be left as it was, on General.
    encrypted.form.mode = SecurityMode::SignAndEncrypt;
    EXPECT_FALSE(nc::stop_plain_password(encrypted)) << "an encrypting channel carries the password safely";
    EXPECT_EQ(encrypted.section, nc::Section::General);
}

TEST(ConnDialogSave, SecretOperationsByLoginKind) {
    using Kind = opc_ui::store::SecretKind;
    using Op = std::pair<Kind, std::optional<std::string>>;
    struct Case {
        const char* name;
        nc::LoginKind login;
        std::string password;
        std::string passphrase;
        bool key_known_absent;
        std::vector<Op> ops;
    };
    // The login kind decides, not what was typed. With a certificate login the password "stale" is
    // not written but its saved entry removed, and "kp" is written. An empty field of the login in
    // use yields no operation at all, so the saved secret survives. The order counts too: a write
    // comes before a removal.
    const std::vector<Case> cases{
        {"a typed password is written, the passphrase removed", nc::LoginKind::UserName, "pw", "", false,
         {{Kind::Password, "pw"}, {Kind::KeyPassphrase, std::nullopt}}},
        {"an untyped password is left as saved", nc::LoginKind::UserName, "", "", false,
         {{Kind::KeyPassphrase, std::nullopt}}},
        {"a removal the cache knows to be needless is dropped", nc::LoginKind::UserName, "", "", true, {}},
        {"a certificate login writes its passphrase", nc::LoginKind::Certificate, "stale", "kp", false,
         {{Kind::KeyPassphrase, "kp"}, {Kind::Password, std::nullopt}}},
        {"anonymous removes both", nc::LoginKind::Anonymous, "typed", "typed", false,
         {{Kind::Password, std::nullopt}, {Kind::KeyPassphrase, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc::Form form = nc::Form::new_connection(std::nullopt);
        form.login_kind = c.login;
        form.password = c.password;
        form.key_passphrase = c.passphrase;
        std::vector<Op> ops;
        // The second argument answers whether a secret is known to be absent. Here it can be true
        // for the passphrase alone, which drops that removal and leaves the third row without
        // operations. The text is revealed so that the pairs can be compared as plain strings.
        for (const nc::SecretOp& op : nc::save_secret_ops(form, [&](Kind k) { return k == Kind::KeyPassphrase && c.key_known_absent; }))
            ops.push_back({op.kind, op.text ? std::optional(op.text->reveal()) : std::nullopt});
        EXPECT_EQ(ops, c.ops);
    }
}

}  // namespace
