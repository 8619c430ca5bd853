// How a failed connection record is classified and explained, and the status label it gets.
#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/connection_rows.hpp>

#include <opc_engine/stack/failure.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using opc_ui::live::FailureKind;
using opc_ui::live::StateLabel;
using opc_ui::live::StateTone;
using opc_ui::live::connection_failure;
using opc_ui::live::state_label;
namespace shared = opc_engine::engine::shared;
using Reason = opc_engine::stack::FailureKind;

// The status that the test records carry unless a test sets another. Its name comes back in
// expected labels such as "Failed: Bad_Timeout", so a label of that form shows that the text was
// made from the record's status and not from the failure reason.
constexpr std::uint32_t bad_timeout = 0x800A0000;

// Builds a record in the Failed state. Passing nullopt leaves record.failure empty, which sends
// connection_failure to its other sources, the last error and then the plain status.
shared::ConnRecord failed_record(std::optional<Reason> reason, std::uint32_t status = bad_timeout) {
    shared::ConnRecord record;
    record.state = shared::ConnState::Failed;
    record.status = status;
    // The same status goes into the record and its failure, so the two agree whichever one a
    // result is built from.
    if (reason) record.failure = opc_engine::stack::ConnectFailure{*reason, status, "the cause"};
    return record;
}

// One table row: kind is checked through connection_failure, label and tone through state_label,
// both on the same record.
struct ReasonCase {
    Reason reason;
    FailureKind kind;
    const char* label;
    StateTone tone;
};

TEST(ConnectionFailure, MapsEveryReasonToItsKindAndLabel) {
    // Several reasons can share one kind, and a kind does not imply a label of its own:
    // ClientNotTrusted is classified as NotTrusted but is still labelled from the status. The last
    // row casts 40 to Reason to check that a value outside the listed reasons ends up as Other
    // instead of giving no result.
    const ReasonCase cases[] = {
        {Reason::Unreachable, FailureKind::Unreachable, "Unreachable", StateTone::Failed},
        {Reason::ClientNotTrusted, FailureKind::NotTrusted, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::RejectedEarlier, FailureKind::Rejected, "Rejected", StateTone::Rejected},
        {Reason::ServerChangedCertificate, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::ApplicationUriMismatch, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::CertificateTimeInvalid, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::LoginRefused, FailureKind::LoginRefused, "Login refused", StateTone::LoginRefused},
        {Reason::UserSignatureInvalid, FailureKind::LoginRefused, "Login refused", StateTone::LoginRefused},
        {Reason::SecurityPolicyRejected, FailureKind::PolicyRefused, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::EndpointUrlInvalid, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::TooManySessions, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::OwnCertificateRefused, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::TimestampRejected, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::NoServerCertificateForPassword, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::PasswordWouldTravelUnencrypted, FailureKind::PasswordUnprotected, "Failed: Bad_Timeout",
         StateTone::Failed},
        {Reason::KeyNeedsPassphrase, FailureKind::KeyPassphrase, "Key passphrase", StateTone::LoginRefused},
        {Reason::KeyPassphraseWrong, FailureKind::KeyPassphrase, "Key passphrase", StateTone::LoginRefused},
        {Reason::UserCertificateUnusable, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {Reason::Status, FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
        {static_cast<Reason>(40), FailureKind::Other, "Failed: Bad_Timeout", StateTone::Failed},
    };
    for (const auto& c : cases) {
        const auto record = failed_record(c.reason);
        const auto got = connection_failure(record);
        // Reading through an empty optional is undefined, so this has to stop the test before the
        // lines below use got. The streamed number tells which table row failed.
        ASSERT_TRUE(got) << static_cast<int>(c.reason);
        EXPECT_EQ(got->kind, c.kind) << static_cast<int>(c.reason);
        EXPECT_EQ(got->status, bad_timeout) << "every classification carries the record's status";
        // Compared with explain_status on the same failure and not with a literal, so the wording
        // can change there without an edit to this table.
        EXPECT_EQ(got->text, opc_engine::stack::explain_status(*record.failure)) << static_cast<int>(c.reason);
        EXPECT_EQ(state_label(&record), (StateLabel{c.label, c.tone})) << static_cast<int>(c.reason);
    }
}

TEST(ConnectionFailure, WithoutAReasonUsesTheLastErrorOrTheStatus) {
    auto bare = failed_record(std::nullopt);
    EXPECT_EQ(connection_failure(bare)->text, "The connection failed with Bad_Timeout.");
    EXPECT_EQ(connection_failure(bare)->kind, FailureKind::Other);

    // With no failure and no error set, the status is the only source of the text. A code without
    // a known name is written as Bad_ followed by its eight hex digits, in the sentence and in the
    // label alike.
    bare.status = 0x8FFF0000;  // not in the table
    EXPECT_EQ(connection_failure(bare)->text, "The connection failed with Bad_0x8FFF0000.");
    EXPECT_EQ(state_label(&bare).text, "Failed: Bad_0x8FFF0000");

    auto with_error = failed_record(std::nullopt);
    // An error without a status of its own gives its bare message, although the record still
    // carries Bad_Timeout.
    with_error.error = shared::EngineError{"the socket closed", std::nullopt};
    EXPECT_EQ(connection_failure(with_error)->text, "the socket closed");
    // Once the error has a status, its name and hex code are put before the message.
    with_error.error->status = bad_timeout;
    EXPECT_EQ(connection_failure(with_error)->text, "Bad_Timeout (0x800A0000): the socket closed");
}

TEST(ConnectionFailure, OnlyAFailedRecordIsClassified) {
    using S = shared::ConnState;
    // Reconnecting shares its tone with Connecting but keeps its own text, so both fields of the
    // label have to be compared.
    const std::pair<S, StateLabel> cases[] = {
        {S::Connecting, {"Connecting", StateTone::Connecting}},
        {S::AwaitingTrust, {"Untrusted", StateTone::Untrusted}},
        {S::Connected, {"Connected", StateTone::Connected}},
        {S::Reconnecting, {"Reconnecting", StateTone::Connecting}},
        {S::Closed, {"Disconnected", StateTone::NotConnected}},
    };
    for (const auto& [state, label] : cases) {
        auto record = failed_record(Reason::LoginRefused);  // left over from an earlier attempt
        // Only the state changes and the failure stays filled in. An empty result below therefore
        // comes from the state check, not from a missing reason.
        record.state = state;
        EXPECT_FALSE(connection_failure(record)) << static_cast<int>(state);
        EXPECT_EQ(state_label(&record), label);
    }
    // A null pointer stands for a connection without an engine record. Its text differs from that
    // of Closed, "Disconnected", while the tone is the same.
    EXPECT_EQ(state_label(nullptr), (StateLabel{"Not connected", StateTone::NotConnected}));
}

}  // namespace
