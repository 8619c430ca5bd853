// The outcome lines that follow a connection after a trust decision, rebuilt from the engine's
// record: where the trust was kept, the session with its security, a test session being closed,
// and a failure with its code, which says whether the login is what to mend.
#include <opc_ui/trust/flow.hpp>

#include <opc_engine/stack/failure.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace opc_ui::trust {
// Found by argument-dependent lookup when GoogleTest prints a line vector that differs. The state
// goes out as its number, so a line whose text is right but whose state is wrong can still be told
// apart.
std::ostream& operator<<(std::ostream& out, const TrustLine& line) {
    return out << '{' << line.text << ", state " << static_cast<int>(line.state) << '}';
}
}  // namespace opc_ui::trust

namespace {

namespace shared = opc_engine::engine::shared;
namespace trust = opc_ui::trust;
using opc_ui::trust::TrustDecision;
using opc_ui::trust::TrustLine;
using opc_ui::trust::TrustPrompt;
using State = opc_ui::trust::TrustLineState;

// The name is the first CN of the subject with the blanks around it removed, wherever it stands;
// blanks inside, as in "Press 7", stay. A subject without a CN is used whole, and an empty one
// leaves only the bracket. The colons of the thumbprint are dropped: "AB:01:CD" becomes "AB01CD".
TEST(TrustFile, NamesTheCommonNameAndTheBareThumbprint) {
    struct Case {
        const char* subject;
        const char* file;
    };
    const Case cases[] = {
        {"CN=plc7, O=Acme", "pki/trusted/certs/plc7 [AB01CD].der"},
        {"O=Acme,  CN=plc7 ,C=DE", "pki/trusted/certs/plc7 [AB01CD].der"},
        {"O=Acme,   CN=Press 7  ", "pki/trusted/certs/Press 7 [AB01CD].der"},
        {"O=Acme, C=DE", "pki/trusted/certs/O=Acme, C=DE [AB01CD].der"},
        {"O=Acme, CN=first, CN=second", "pki/trusted/certs/first [AB01CD].der"},
        {"", "pki/trusted/certs/ [AB01CD].der"},
    };
    for (const Case& c : cases) EXPECT_EQ(trust::trusted_file(c.subject, "AB:01:CD"), c.file) << c.subject;
}

// Connection id and thumbprint are the same as in trust_record, so prompt and record speak of the
// same connection and certificate. Change them in both places.
TrustPrompt decided(TrustDecision decision, bool test_session = false) {
    TrustPrompt p;
    p.connection = opc_engine::ConnId{4};
    p.certificate.subject = "CN=plc7, O=Acme";
    p.certificate.sha1 = "AB:01";
    p.decision = decision;
    p.test_session = test_session;
    return p;
}

// The engine's record: waiting for the decision, or past it with the certificate it carried out as
// the session's.
shared::ConnRecord trust_record(shared::ConnState state) {
    shared::ConnRecord r;
    r.conn = opc_engine::ConnId{4};
    r.state = state;
    if (state == shared::ConnState::AwaitingTrust) {
        // The review exists only while the engine waits, and its refusal is left unset here;
        // refused_record fills it in.
        r.certificate_review.emplace();
    } else {
        r.server_certificate.emplace();
        // Equal to the thumbprint in decided(), which marks the certificate of the session as the
        // one the decision was about.
        r.server_certificate->sha1 = "AB:01";
    }
    return r;
}

// A refusal is told by the review, not by the state: the record is still AwaitingTrust. It has to
// start from that state, because in the others there is no review to write into.
shared::ConnRecord refused_record(std::string why) {
    shared::ConnRecord r = trust_record(shared::ConnState::AwaitingTrust);
    r.certificate_review->refused = std::move(why);
    return r;
}

// The timeout is given in milliseconds and shown in minutes: 3'600'000 / 60'000 = 60. With nullopt
// the line simply ends after the mode.
shared::ConnRecord open_session(std::optional<double> timeout_ms) {
    shared::ConnRecord r = trust_record(shared::ConnState::Connected);
    r.policy = opc_engine::SecurityPolicy::Basic256Sha256;
    r.mode = opc_engine::SecurityMode::SignAndEncrypt;
    r.traffic.revised_session_timeout_ms = timeout_ms;
    return r;
}

// The status is set in either case, the failure only with a reason. Without one, the text has to
// be made from the status code alone.
shared::ConnRecord failed_record(std::uint32_t status, std::optional<opc_engine::stack::FailureKind> reason) {
    shared::ConnRecord r = trust_record(shared::ConnState::Failed);
    r.status = status;
    if (reason) r.failure = opc_engine::stack::ConnectFailure{*reason, status, {}};
    return r;
}

constexpr const char* for_session = "Trusted until Halvex quits; nothing written to disk";
// What the subject and thumbprint in decided() lead to: the CN "plc7" and "AB:01" without its
// colon.
constexpr const char* saved_line = "Saved to `pki/trusted/certs/plc7 [AB01].der`";
constexpr const char* session_60 = "Session open · `Basic256Sha256` · `SignAndEncrypt` · revised timeout 60 min";

// The first line tells where the trust is kept and turns from Pending to Done once the record is
// past AwaitingTrust; the lines after it follow the state. A refusal by the engine replaces them
// all with its reason. An open session finishes a saved connection, but a test only finishes when
// it is closed.
TEST(TrustOutcome, FollowsTheEngineRecordOfTheConnection) {
    struct Case {
        const char* name;
        TrustPrompt prompt;
        std::optional<shared::ConnRecord> record;
        std::vector<TrustLine> lines;
        bool finished;
    };
    const Case cases[] = {
        // Until the engine carried the decision out, where it is kept is still to come.
        {"no record yet", decided(TrustDecision::ForSession), std::nullopt,
         {{for_session, State::Pending}, {"Connecting…", State::Pending}}, false},
        {"still waiting in the engine", decided(TrustDecision::Permanent), trust_record(shared::ConnState::AwaitingTrust),
         {{saved_line, State::Pending}, {"Connecting…", State::Pending}}, false},
        {"refused by the engine", decided(TrustDecision::Permanent),
         refused_record("the certificate was not saved to the trusted folder: cannot create pki/trusted"),
         {{"the certificate was not saved to the trusted folder: cannot create pki/trusted", State::Failed}}, true},
        {"reconnecting", decided(TrustDecision::Permanent), trust_record(shared::ConnState::Reconnecting),
         {{saved_line, State::Done}, {"Connecting…", State::Pending}}, false},
        {"a saved connection's session is the end", decided(TrustDecision::ForSession), open_session(3'600'000),
         {{for_session, State::Done}, {session_60, State::Done}}, true},
        {"a session without a revised timeout", decided(TrustDecision::ForSession), open_session(std::nullopt),
         {{for_session, State::Done}, {"Session open · `Basic256Sha256` · `SignAndEncrypt`", State::Done}}, true},
        {"a test session is still to be closed", decided(TrustDecision::Permanent, true), open_session(3'600'000),
         {{saved_line, State::Done}, {session_60, State::Done}, {"Closing the test session…", State::Pending}}, false},
        {"a closed test session is the end", decided(TrustDecision::Permanent, true), trust_record(shared::ConnState::Closed),
         {{saved_line, State::Done}, {"Test session closed", State::Done}}, true},
        {"a saved connection closed", decided(TrustDecision::ForSession), trust_record(shared::ConnState::Closed),
         {{for_session, State::Done}, {"Disconnected", State::Done}}, true},
        {"a failure without an explanation names its code", decided(TrustDecision::ForSession),
         failed_record(0x80AE0000, std::nullopt),
         {{for_session, State::Done},
          {"`Bad_ConnectionClosed` `0x80AE0000`. The connection failed with Bad_ConnectionClosed.", State::Failed}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // follow_outcome writes into the prompt and the cases are const, so each one works on a
        // copy.
        TrustPrompt prompt = c.prompt;
        // A null record stands for a connection the engine has not listed yet.
        trust::follow_outcome(prompt, c.record ? &*c.record : nullptr);
        EXPECT_EQ(prompt.lines, c.lines);
        EXPECT_EQ(prompt.finished, c.finished);
        // Holds for the whole table, as none of its records carries a refused login.
        EXPECT_FALSE(prompt.credentials_failed);
    }
}

TEST(TrustOutcome, ALoginRefusedAfterTheTrustPointsAtTheCredentials) {
    TrustPrompt prompt = decided(TrustDecision::Permanent);
    const shared::ConnRecord refused = failed_record(0x80210000, opc_engine::stack::FailureKind::LoginRefused);
    trust::follow_outcome(prompt, &refused);
    ASSERT_EQ(prompt.lines.size(), 2u);
    // The trust itself was carried out, so its line stays Done although the connection failed.
    EXPECT_EQ(prompt.lines[0], (TrustLine{saved_line, State::Done}));
    EXPECT_EQ(prompt.lines[1].state, State::Failed);
    EXPECT_TRUE(prompt.lines[1].text.starts_with("ActivateSession → `Bad_IdentityTokenRejected` `0x80210000`. "))
        << prompt.lines[1].text;
    // This closing sentence belongs to a refused login only; the second half of the test checks
    // that it goes away again.
    EXPECT_TRUE(prompt.lines[1].text.ends_with(" The certificate is fine now.")) << prompt.lines[1].text;
    EXPECT_TRUE(prompt.finished);
    EXPECT_TRUE(prompt.credentials_failed);

    // Another failure is not the login's: the flag follows the record.
    const shared::ConnRecord unreachable = failed_record(0x80AE0000, opc_engine::stack::FailureKind::Unreachable);
    // The same prompt is used again on purpose: the lines are built anew rather than added to, so
    // index 1 now holds the new failure.
    trust::follow_outcome(prompt, &unreachable);
    EXPECT_FALSE(prompt.credentials_failed);
    EXPECT_FALSE(prompt.lines[1].text.ends_with(" The certificate is fine now."));
}

// Once reached, the end and the login flag survive a record that is merely connecting again, even
// though the last line goes back to Pending. A prompt that never finished stays unfinished in that
// position, as the "reconnecting" case above shows.
TEST(TrustOutcome, KeepsTheEndWhileTheConnectionIsOnItsWayAgainAndNothingBeforeADecision) {
    TrustPrompt prompt = decided(TrustDecision::ForSession);
    const shared::ConnRecord refused = failed_record(0x80210000, opc_engine::stack::FailureKind::LoginRefused);
    trust::follow_outcome(prompt, &refused);
    const shared::ConnRecord connecting = trust_record(shared::ConnState::Connecting);
    trust::follow_outcome(prompt, &connecting);
    EXPECT_TRUE(prompt.finished);
    EXPECT_TRUE(prompt.credentials_failed);
    EXPECT_EQ(prompt.lines.back(), (TrustLine{"Connecting…", State::Pending}));

    // Without a decision even an open session changes nothing: no lines are built and the prompt
    // is not finished.
    TrustPrompt asking = decided(TrustDecision::None);
    const shared::ConnRecord session = open_session(1000);
    trust::follow_outcome(asking, &session);
    EXPECT_TRUE(asking.lines.empty());
    EXPECT_FALSE(asking.finished);
}

}  // namespace
