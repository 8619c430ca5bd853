// The certificate review: the six checks of a certificate waiting for a decision, the trust
// dialog's first state, and the ReviewCertificate action against the real plug-in (the bench, an
// engine whose records the test writes, and node-opcua's server with a certificate not trusted yet).
#include "live_fixture.hpp"
#include "peer_process.hpp"
#include "saved_connections_run.hpp"

#include <opc_ui/trust/review.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace opc_ui::trust {

// Lets a failed EXPECT_EQ print the row's fields instead of raw bytes. It stands in CertCheck's
// own namespace because GoogleTest finds the operator by argument-dependent lookup, which would
// miss it in the unnamed namespace below. The status prints as its number.
std::ostream& operator<<(std::ostream& out, const CertCheck& check) {
    return out << '{' << check.label << ", status " << static_cast<int>(check.status) << ", " << check.detail << '}';
}
// Found in the same way, also when the value sits inside the std::optional that the prompt test
// compares.
std::ostream& operator<<(std::ostream& out, const TrustedBefore& before) {
    return out << '{' << before.thumbprint << ", " << before.on << '}';
}

}  // namespace opc_ui::trust

namespace {

namespace action = opc_ui::action;
namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using opc_engine::engine::conn::CheckLevel;
using opc_engine::engine::conn::CheckResult;
using opc_ui::trust::CertCheck;
using opc_ui::trust::CheckStatus;
using opc_ui_test::lab_profile;
using opc_ui_test::SavedConnectionsRun;
using Texts = std::vector<std::string>;

constexpr CheckLevel pass_level = CheckLevel::Pass;
constexpr CheckLevel warn_level = CheckLevel::Warning;
constexpr CheckLevel block_level = CheckLevel::Blocking;

// A review whose every check has a detail naming it, at the levels given in the engine's order:
// validity, host, application URI, key, issuer, key usage.
engine::conn::CertificateReview review(std::array<CheckLevel, 6> levels, std::string subject = "CN=plc7",
                                       std::string issuer = "CN=plc7", bool self_signed = true) {
    // With the defaults, subject and issuer are equal and self_signed is true, so a case names
    // these three only when it is about the issuer row.
    engine::conn::CertificateReview r;
    r.summary.subject = std::move(subject);
    r.summary.issuer = std::move(issuer);
    // Given apart from the names, so that a case can pair equal names with a false flag, as the
    // engine does for a signature that does not verify.
    r.summary.self_signed = self_signed;
    // Other tests rely on this value: it is the thumbprint expected in offered() and in the
    // engine's answer to a forgotten rejection.
    r.summary.sha1 = "AB:CD:EF";
    r.summary.rsa_bits = 2048;
    // Each detail is a different word, so a row that took its text from the wrong check fails the
    // comparison even when the levels are equal.
    r.validity = CheckResult{"validity", levels[0]};
    r.host = CheckResult{"host", levels[1]};
    r.application_uri = CheckResult{"uri", levels[2]};
    r.key = CheckResult{"key", levels[3]};
    r.issuer = CheckResult{"issuer", levels[4]};
    r.key_usage = CheckResult{"usage", levels[5]};
    return r;
}

// State and review are set independently, so a case can leave a review in a record whose state no
// longer waits for a decision.
shared::ConnRecord record(shared::ConnState state, std::optional<engine::conn::CertificateReview> under_review) {
    shared::ConnRecord r;
    r.conn = opc_engine::ConnId{7};
    r.state = state;
    r.certificate_review = std::move(under_review);
    return r;
}

constexpr CheckStatus passed_status = CheckStatus::Passed;
constexpr CheckStatus warned_status = CheckStatus::Warning;
constexpr CheckStatus failed_status = CheckStatus::Failed;

// The rows as shown, in order, with the details `review` gives each check.
std::vector<CertCheck> rows(std::string issuer_label, std::array<CheckStatus, 6> status) {
    // The issuer comes first here but fifth in the levels given to review(); the other five keep
    // their order. Levels {warn, pass, warn, block, pass, warn} therefore become statuses {passed,
    // warned, passed, warned, failed, warned}: the pass at index 4 moves to the front and the rest
    // shift back by one.
    return {{"issuer", std::move(issuer_label), status[0]}, {"validity", "Valid now", status[1]},
            {"host", "Host matches", status[2]},            {"uri", "ApplicationUri matches", status[3]},
            {"key", "Key fits the policy", status[4]},      {"usage", "Key usage", status[5]}};
}

// One record and the rows expected from it.
struct ChecksCase {
    const char* name;
    shared::ConnRecord record;
    std::optional<std::vector<CertCheck>> checks;  // none: nothing to review
};

// Two rules are at work: the state must be AwaitingTrust and a review must be present, or there is
// no result at all; and levels map one to one to statuses, except that the issuer row shows a
// warning as passed.
TEST(CertificateChecks, ListTheSixChecksIssuerFirstOfACertificateWaitingForADecision) {
    // Reused below with states other than AwaitingTrust. Since it would give six good rows while
    // waiting, an empty result there can come only from the state.
    const auto all_pass = review({pass_level, pass_level, pass_level, pass_level, pass_level, pass_level});
    // The two cases with self_signed false differ in names and level. Subject "CN=plc7" with
    // issuer "CN=Plant CA" and a warning reads "Issued by a CA" and passes; "CN=plc7" for both
    // with a blocking level reads "Self-signed" and fails. The label thus follows the names as
    // well as the flag.
    const ChecksCase cases[] = {
        {"self-signed, all passing", record(shared::ConnState::AwaitingTrust, all_pass),
         rows("Self-signed", {passed_status, passed_status, passed_status, passed_status, passed_status, passed_status})},
        // Only a blocking check makes the engine refuse the certificate; a warning leaves the
        // decision to the user.
        {"warnings warn and a blocking key fails",
         record(shared::ConnState::AwaitingTrust, review({warn_level, pass_level, warn_level, block_level, pass_level, warn_level})),
         rows("Self-signed", {passed_status, warned_status, passed_status, warned_status, failed_status, warned_status})},
        {"a CA-issued certificate whose CA is not known passes its issuer row",
         record(shared::ConnState::AwaitingTrust,
                review({pass_level, pass_level, pass_level, pass_level, warn_level, pass_level}, "CN=plc7", "CN=Plant CA", false)),
         rows("Issued by a CA", {passed_status, passed_status, passed_status, passed_status, passed_status, passed_status})},
        // The engine calls a certificate self-signed only when its signature verifies; one naming
        // itself as issuer whose signature does not verify must not pass as CA-issued.
        {"a self-signed certificate whose signature does not verify fails its issuer row",
         record(shared::ConnState::AwaitingTrust, review({pass_level, pass_level, pass_level, pass_level, block_level, pass_level}, "CN=plc7", "CN=plc7", false)),
         rows("Self-signed", {failed_status, passed_status, passed_status, passed_status, passed_status, passed_status})},
        {"connected with an old review", record(shared::ConnState::Connected, all_pass), std::nullopt},
        {"failed with an old review", record(shared::ConnState::Failed, all_pass), std::nullopt},
        {"reconnecting with an old review", record(shared::ConnState::Reconnecting, all_pass), std::nullopt},
        {"waiting without a certificate", record(shared::ConnState::AwaitingTrust, std::nullopt), std::nullopt},
    };
    for (const ChecksCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = opc_ui::trust::certificate_checks(c.record);
        // Guards the dereference of c.checks below. A mismatch ends the whole test, so the cases
        // after it do not run.
        ASSERT_EQ(got.has_value(), c.checks.has_value());
        if (!got) continue;
        EXPECT_EQ(got->checks, *c.checks);
        // Only shows that the summary comes from the record's review through cert_summary(); how
        // that shapes the fields is tested on its own. The review is present here, because a
        // result without one has already failed above.
        EXPECT_EQ(got->summary, opc_ui::trust::cert_summary(c.record.certificate_review->summary));
    }
}

// What the live state holds for ConnId 7, followed by the profile and earlier trust the prompt
// should show.
struct PromptCase {
    const char* name;
    std::optional<std::string> live_entry;  // the live entry of ConnId 7, by profile id
    // The outer optional says whether a test runs, the inner one whether the tested profile is
    // saved. std::nullopt means no test, while an empty std::optional<std::string>() means a test
    // of a profile without an id.
    std::optional<std::optional<std::string>> test;  // a test of ConnId 7, of this profile id
    // Expected in the prompt. It stays empty for a test, even one of the saved profile "dated",
    // although the earlier trust is still taken from that profile.
    std::optional<std::string> profile;
    std::optional<opc_ui::trust::TrustedBefore> trusted_before;
};

TEST(TrustPrompt, StartsClearedWithTheTrustOfTheProfileThatCounts) {
    using opc_ui::trust::TrustedBefore;
    // Ids are compared exactly, so "DATED" does not find the trust of "dated". An entry keeps its
    // id in the prompt even when no stored profile matches it, as with "gone"; only the earlier
    // trust is then empty.
    const PromptCase cases[] = {
        {"a saved connection trusted before", "dated", std::nullopt, "dated", TrustedBefore{"11:22", "2026-03-01"}},
        {"a thumbprint without a date", "undated", std::nullopt, "undated", TrustedBefore{"33:44", ""}},
        {"never trusted", "fresh", std::nullopt, "fresh", std::nullopt},
        {"an entry whose profile is gone", "gone", std::nullopt, "gone", std::nullopt},
        {"ids differing in case only", "DATED", std::nullopt, "DATED", std::nullopt},
        {"a test of an unsaved profile", std::nullopt, std::optional<std::string>(), std::nullopt, std::nullopt},
        {"a test of a saved profile", std::nullopt, std::optional<std::string>("dated"), std::nullopt,
         TrustedBefore{"11:22", "2026-03-01"}},
        {"no entry and no test", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no entry or test of ConnId 7 is left over from the
        // case before.
        opc_ui_test::LiveFixture f;
        opc_ui::store::Profile dated = opc_ui_test::saved("dated", "Lab");
        dated.last_trusted_thumbprint = "11:22";
        dated.last_trusted_on = "2026-03-01";
        opc_ui::store::Profile undated = opc_ui_test::saved("undated", "Lab");
        // Left without a date on purpose: a thumbprint alone counts as trusted before and gives an
        // empty date, whereas "fresh" has neither and gives nothing.
        undated.last_trusted_thumbprint = "33:44";
        f.live.store.profiles = {dated, undated, opc_ui_test::saved("fresh", "Lab")};
        // An entry of another connection, ConnId 3, placed first. A lookup that took the first
        // entry instead of matching the id would report "other" as the profile.
        f.live.live_entries.push_back(opc_ui_test::entry("other"));
        f.live.live_entries.back().conn = opc_engine::ConnId{3};
        if (c.live_entry) {
            f.live.live_entries.push_back(opc_ui_test::entry(*c.live_entry));
            f.live.live_entries.back().conn = opc_engine::ConnId{7};
        }
        // c.test is dereferenced once, so TestConnection receives the inner optional, which may
        // itself be empty.
        if (c.test) f.live.test_connections[opc_engine::ConnId{7}] = opc_ui::live::TestConnection{*c.test};

        // One check is enough, because review_state() hands the list on as it is instead of
        // building the six rows.
        opc_ui::trust::CertificateReview given{opc_ui::trust::CertSummary{},
                                                         {{"issuer", "Self-signed", CheckStatus::Passed}}};
        given.summary.subject = "CN=plc7";
        const auto prompt = opc_ui::trust::review_state(f.live, opc_engine::ConnId{7}, "Press 7",
                                                                  "opc.tcp://plc7:4840", given);
        // Name and address must be the ones passed in; "Press 7" appears nowhere in the fixture's
        // profiles, which are all saved with other values.
        EXPECT_EQ(prompt.name, "Press 7");
        EXPECT_EQ(prompt.address, "opc.tcp://plc7:4840");
        EXPECT_EQ(prompt.certificate.subject, "CN=plc7");
        EXPECT_EQ(prompt.checks, given.checks);
        EXPECT_EQ(prompt.connection, opc_engine::ConnId{7});
        // Follows the presence of a test, not of a profile id: a test of an unsaved profile counts
        // too.
        EXPECT_EQ(prompt.test_session, c.test.has_value());
        EXPECT_EQ(prompt.profile, c.profile);
        EXPECT_EQ(prompt.trusted_before, c.trusted_before);
        // From here on the dialog's own progress is checked, which must start empty whatever the
        // case set up.
        EXPECT_TRUE(prompt.lines.empty());
        EXPECT_FALSE(prompt.finished);
        EXPECT_FALSE(prompt.credentials_failed);
        EXPECT_EQ(prompt.decision, opc_ui::trust::TrustDecision::None);
    }
}

constexpr const char* nothing_to_review =
    "Nothing to review: The server has no certificate waiting for a decision.";

// An action that finds nothing to review must answer with a message and leave the trust flow
// untouched, whether the server is known or not.
TEST(OpcReviewCertificate, AConnectedServerOrAnUnknownOneHasNothingToReview) {
    SavedConnectionsRun run({"Lab"}, {});
    run.start(false);
    ASSERT_TRUE(run.bench_connected());
    // Clears what start-up and connecting may have raised, since the comparison below demands
    // exactly the two answers.
    run.take_toasts();
    // A connected server and an id that no connection has, queued together. Two equal texts are
    // expected, so each action gets its own answer.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReviewCertificate{"uasim"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReviewCertificate{"nowhere"});
    EXPECT_EQ(run.perform(), (Texts{nothing_to_review, nothing_to_review}));
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt());
    // A certificate marked as offered without being shown would be remembered wrongly, so the list
    // must stay empty as well.
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).offered().empty());
}

// Where the engine's error list has an entry ending with `text` (of `conn` when given).
std::optional<std::size_t> error_index(const SavedConnectionsRun& run, const std::string& text,
                                       std::optional<opc_engine::ConnId> conn) {
    // Returns the position of the first match and not just whether there is one, so that two
    // entries can be put in order. The search runs inside read(), on the state shared with the
    // engine, and hands out only an index, never a reference to an entry. Comparing the end of the
    // text leaves the start of the message free.
    return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < s.errors.size(); ++i) {
            const shared::ErrorEntry& e = s.errors[i];
            if (e.text.ends_with(text) && (!conn || e.conn == conn)) return i;
        }
        return std::nullopt;
    });
}

// The engine's records are written here; the engine itself runs and takes the commands.
TEST(OpcReviewCertificate, OpensTheWaitingCertificateOrForgetsARejectedOneAndConnectsAgain) {
    // Has a thumbprint but no date, which the prompt must show as earlier trust with an empty
    // date.
    opc_ui::store::Profile plant = lab_profile("plant", "Plant");
    plant.last_trusted_thumbprint = "01:02";
    SavedConnectionsRun run({"Lab"}, {plant});
    run.start();
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "plant"));
    // The id is assigned on connecting, so it is read from the live entry; the engine's record is
    // found by the same id.
    const opc_engine::ConnId conn = opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->conn;
    // Connecting only sends a command, and the record appears later. set_record below dereferences
    // it without a check, so the test has to wait here first.
    ASSERT_TRUE(run.frames_until([&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) { return s.connection(conn) != nullptr; });
    }));
    // Changes the record under the shared state's write access, as the engine's own thread may be
    // using it. The record of `conn` must exist.
    const auto set_record = [&](const std::function<void(shared::ConnRecord&)>& change) {
        opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) { change(*s.connection(conn)); });
    };

    // Stands in for a server that presented an unknown certificate. The warning is at index 1 of
    // the engine's order, which is the host check.
    set_record([](shared::ConnRecord& r) {
        r.name = "Plant";
        r.state = shared::ConnState::AwaitingTrust;
        r.certificate_review = review({pass_level, warn_level, pass_level, pass_level, pass_level, pass_level});
    });
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReviewCertificate{"plant"});
    // Opening the dialog raises no message, so an empty list is the sign of success here.
    EXPECT_EQ(run.perform(), Texts{});
    ASSERT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt());
    const auto& prompt = *opc_ui_test::PluginProbe::trust(*run.plugin).prompt();
    EXPECT_EQ(prompt.name, "Plant");
    EXPECT_EQ(prompt.address, "opc.tcp://127.0.0.1:4/plant");
    EXPECT_EQ(prompt.profile, "plant");
    EXPECT_EQ(prompt.trusted_before, (opc_ui::trust::TrustedBefore{"01:02", ""}));
    // Must hold before the rows are indexed.
    ASSERT_EQ(prompt.checks.size(), 6u);
    // Index 2, not 1: the issuer row has moved in front of validity and host.
    EXPECT_EQ(prompt.checks[2].status, CheckStatus::Warning) << "host";
    // The mark is a pair of connection and SHA-1 thumbprint, so the same certificate on another
    // connection is a separate offer.
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).offered().contains({conn, "AB:CD:EF"}));

    // Rejected earlier: the engine forgets the rejection (it has no such file here and says so)
    // and the connection starts again, so that the certificate is offered anew.
    set_record([](shared::ConnRecord& r) {
        r.state = shared::ConnState::Failed;
        r.certificate_review.reset();
        r.failure = opc_engine::stack::ConnectFailure{opc_engine::stack::FailureKind::RejectedEarlier, 0, {}};
        // Only the summary is used, for its thumbprint; the levels do not matter. With
        // certificate_review cleared above, server_certificate is where the thumbprint to forget
        // must come from.
        r.server_certificate = review({}).summary;
    });
    // Read before the action, so that exactly one connect can be counted afterwards.
    const std::uint64_t revision = opc_ui_test::PluginProbe::live(*run.plugin).ui_revision;
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReviewCertificate{"plant"});
    EXPECT_EQ(run.perform(), Texts{});
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).offered().contains({conn, "AB:CD:EF"})) << "offered again next time";
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).ui_revision, revision + 1) << "connected again";
    // The connection's task still runs here, so the engine refuses the second start: the refusal
    // shows that the connect came after the forget, under the same id.
    const std::string refused = "is already connected or connecting; Disconnect it first";
    // Waits for the later of the two answers. The earlier one must then be in the list already, so
    // the next search needs no wait of its own.
    ASSERT_TRUE(run.frames_until([&] { return error_index(run, refused, conn).has_value(); }));
    // Searched without a connection, since this message is about a thumbprint.
    const auto forgot = error_index(run, "no rejected certificate with thumbprint AB:CD:EF", std::nullopt);
    ASSERT_TRUE(forgot) << "ForgetRejected reached the engine";
    // The order matters: a connect sent first could meet the rejection while it still stands. Both
    // optionals are known to hold a value here.
    EXPECT_LT(*forgot, *error_index(run, refused, conn));

    // Failed for another reason: nothing to review.
    set_record([](shared::ConnRecord& r) {
        r.state = shared::ConnState::Failed;
        r.failure = opc_engine::stack::ConnectFailure{opc_engine::stack::FailureKind::LoginRefused, 0, {}};
    });
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReviewCertificate{"plant"});
    EXPECT_EQ(run.perform(), Texts{nothing_to_review});
}

// Covers with a real handshake what the test above writes by hand: the state and the review now
// come from the engine.
TEST(OpcReviewCertificate, OpensNodeOpcuasCertificateThatNobodyTrustedYet) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    // The server comes first, in a folder of its own: the saved connection names the port it got.
    const hvx_test::TempDir server_dir;
    // Stays 0 when the server does not start; otherwise start_listening() fills in the port it
    // got.
    std::uint16_t port = 0;
    // The "0" among the arguments lets the system choose a free port, so parallel runs do not
    // collide. The handle is kept to the end of the test and, being declared after server_dir, is
    // destroyed before the folder the server works in.
    const auto server = ua_test::start_listening({"node", "--security-revert=CVE-2023-46809",
                                                  peers + "/opcua_session_server.js", "0",
                                                  server_dir.path().string(), "gr33n-Lantern"},
                                                 port);
    // Without this stop the URL below would name port 0 and the test would fail much later, in the
    // wait.
    ASSERT_NE(port, 0) << "the session server did not start";
    opc_ui::store::Profile peer = lab_profile("peer-operator", "Peer as operator", "Lab", opc_ui::store::UserName{"operator"});
    peer.url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    SavedConnectionsRun run({"Lab"}, {peer});
    // The key holds the profile's id and must match it, and the value must equal the password
    // given to the server. It is stored before the connect that needs it.
    ASSERT_TRUE(run.host.secrets.write("opcua/peer-operator/password", hvx_core::Secret("gr33n-Lantern")));
    run.start(false);

    // The password travels encrypted for the server's certificate, which waits for the user.
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer-operator"));
    // Waits on the snapshot the user interface draws from. The row may be absent in early frames,
    // hence the null check before its tone is read.
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer-operator");
        return row && row->state_tone == opc_ui::live::StateTone::Untrusted;
    }));
    run.take_toasts();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReviewCertificate{"peer-operator"});
    EXPECT_EQ(run.perform(), Texts{});
    ASSERT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt());
    const auto& prompt = *opc_ui_test::PluginProbe::trust(*run.plugin).prompt();
    EXPECT_EQ(prompt.name, "Peer as operator");
    EXPECT_EQ(prompt.address, peer.url);
    EXPECT_EQ(prompt.profile, "peer-operator");
    EXPECT_FALSE(prompt.test_session);
    EXPECT_FALSE(prompt.trusted_before);
    // A SHA-1 hash has 20 bytes: 40 hexadecimal digits and 19 colons between the pairs make 59
    // characters.
    EXPECT_EQ(prompt.certificate.sha1.size(), 59u);
    Texts labels;
    for (const CertCheck& check : prompt.checks) labels.push_back(check.label);
    // Compares labels only, as the levels of a real certificate can depend on the clock and the
    // host.
    EXPECT_EQ(labels, (Texts{"Self-signed", "Valid now", "Host matches", "ApplicationUri matches",
                             "Key fits the policy", "Key usage"}));
    // The issuer row alone has its status checked: it fails for a self-signed certificate only if
    // the signature does not verify.
    EXPECT_NE(prompt.checks[0].status, CheckStatus::Failed) << prompt.checks[0].detail;
    // The id was assigned by the run, so it is taken from the prompt itself.
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).offered().contains({prompt.connection, prompt.certificate.sha1}));
}

}  // namespace
