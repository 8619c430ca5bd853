// The failure kinds of a connection attempt: classification by status code and the facts of the
// attempt, and the explanation of every kind.
#include <opc_engine/stack/failure.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::stack;

// Runs tables of status codes and attempt facts through classify_failure, and tables of finished
// failures through explain_status. The first test compares only the resulting kind, the second the
// whole ConnectFailure with its status and text, and the third the sentence shown to the user. The
// halves meet in ConnectFailure: what classification leaves in its status and text is what the
// explanation later puts into its wording. The tests share no state, so a row can be added or
// moved freely.
struct ClassifyCase {
    std::uint32_t status;
    FailureContext context;
    FailureKind kind;
};

// The first flag stands for a secured attempt and the third for a response having come: the table
// below changes one of them at a time and gets Unreachable instead of ClientNotTrusted for
// 0x80AE0000.
FailureContext secured_unanswered() { return FailureContext{"AA:BB", true, true, false, false}; }
// Sets only the last flag, so a row that uses it differs from a row with an empty context by the
// earlier rejection and the thumbprint alone.
FailureContext with_rejected() { return FailureContext{"AA:BB", false, false, false, true}; }

TEST(ClassifyFailure, StatusCodesAndContextGiveTheirKinds) {
    // Several codes appear twice with different contexts, because the code alone does not settle
    // the kind. 0x80120000 gives OwnCertificateRefused with an empty context but
    // ServerChangedCertificate after a rejection. Other codes resist the context: 0x80170000 stays
    // ApplicationUriMismatch after a rejection, and 0x80560000 stays TooManySessions on a secured
    // attempt without a response. Info bits sit in the low half, so 0x800A0400 is classified as
    // 0x800A0000.
    const ClassifyCase cases[] = {
        {0x800A0000, {}, FailureKind::Unreachable},                      // Bad_Timeout
        {0x800A0400, {}, FailureKind::Unreachable},                      // info bits are ignored
        {0x800E0000, {}, FailureKind::Unreachable},                      // Bad_ServerHalted
        {0x80AC0000, secured_unanswered(), FailureKind::Unreachable},    // Bad_ConnectionRejected is always class 0
        {0x80AE0000, secured_unanswered(), FailureKind::ClientNotTrusted},
        {0x80AE0000, FailureContext{"", false, true, false, false}, FailureKind::Unreachable},  // policy None
        {0x80AE0000, FailureContext{"", true, true, true, false}, FailureKind::Unreachable},    // a response came
        {0x80050000, secured_unanswered(), FailureKind::ClientNotTrusted},  // Bad_CommunicationError
        {0x801A0000, {}, FailureKind::ClientNotTrusted},                 // Bad_CertificateUntrusted
        {0x801A0000, with_rejected(), FailureKind::ServerChangedCertificate},
        {0x80130000, with_rejected(), FailureKind::ServerChangedCertificate},
        {0x80120000, {}, FailureKind::OwnCertificateRefused},            // Bad_CertificateInvalid
        {0x80120000, with_rejected(), FailureKind::ServerChangedCertificate},
        {0x80180000, {}, FailureKind::OwnCertificateRefused},            // Bad_CertificateUseNotAllowed
        {0x80170000, with_rejected(), FailureKind::ApplicationUriMismatch},
        {0x80150000, {}, FailureKind::CertificateTimeInvalid},
        {0x80210000, {}, FailureKind::LoginRefused},
        {0x80570000, {}, FailureKind::UserSignatureInvalid},
        {0x80550000, {}, FailureKind::SecurityPolicyRejected},
        {0x80830000, {}, FailureKind::EndpointUrlInvalid},
        {0x80560000, secured_unanswered(), FailureKind::TooManySessions},
        {0x80230000, {}, FailureKind::TimestampRejected},
        {0x80AB0000, with_rejected(), FailureKind::Status},              // Bad_InvalidArgument
        {0x00000000, {}, FailureKind::Status},
    };
    for (const auto& c : cases) {
        // The detail text is empty here because this loop checks the kind alone; the next test
        // covers what happens to the text.
        const ConnectFailure f = classify_failure(c.status, "", c.context);
        // Printed in hex so that a failing row can be found in the table by its code.
        EXPECT_EQ(f.kind, c.kind) << std::hex << c.status;
    }
}

// Each kind keeps only what its explanation needs. Comparing whole ConnectFailure values also
// catches a status or text that was left filled where the kind should carry none.
TEST(ClassifyFailure, PayloadsFollowTheKind) {
    // For Unreachable the name of the code moves into the text, joined to the detail by a colon,
    // and the numeric status becomes 0.
    EXPECT_EQ(classify_failure(0x800A0000, "connecting to the server failed", {}),
              (ConnectFailure{FailureKind::Unreachable, 0, "Bad_Timeout: connecting to the server failed"}));
    // With no detail the colon is dropped too, so the text is not left with a dangling separator.
    EXPECT_EQ(classify_failure(0x800A0000, "", {}), (ConnectFailure{FailureKind::Unreachable, 0, "Bad_Timeout"}));
    // The thumbprint from the context replaces the detail passed in, since the explanation of
    // ClientNotTrusted prints the text as the thumbprint.
    EXPECT_EQ(classify_failure(0x801A0000, "ignored", FailureContext{"12:34", false, false, false, false}),
              (ConnectFailure{FailureKind::ClientNotTrusted, 0, "12:34"}));
    // Classification ignores the info bits when it picks the kind, but the stored status must be
    // the code as received: 0x80120400 is not rounded to 0x80120000.
    EXPECT_EQ(classify_failure(0x80120400, "", {}), (ConnectFailure{FailureKind::OwnCertificateRefused, 0x80120400, ""}))
        << "the status keeps its info bits";
    // The fallback kind keeps the full code and drops the detail "x", because its explanation is
    // built from the status alone.
    EXPECT_EQ(classify_failure(0x80AB0401, "x", {}), (ConnectFailure{FailureKind::Status, 0x80AB0401, ""}));
    // Neither the code nor the detail survives, as the explanation of this kind is a fixed
    // sentence.
    EXPECT_EQ(classify_failure(0x80560000, "x", {}), (ConnectFailure{FailureKind::TooManySessions, 0, ""}));
}

// The failures are built by hand, which also reaches kinds that the classification table above
// does not produce, such as RejectedEarlier and KeyPassphraseWrong.
TEST(ExplainStatus, EveryKindHasItsText) {
    struct Case {
        ConnectFailure failure;
        const char* text;
    };
    // Rows with an empty text show where it is inserted: ClientNotTrusted then reads "thumbprint
    // )". The Status rows show how a code is printed. 0x80AB0401 takes its name and description
    // from 0x80AB0000 but is shown in full, while 0x80FF0000 has no known name, so it gets the
    // prefix Bad_ before its own digits and the sentence ends without a description. 0x40FF0000
    // gets Uncertain_ in the same way.
    const Case cases[] = {
        {{FailureKind::Unreachable, 0, "Bad_Timeout: connecting to the server failed"},
         "Could not reach the server (Bad_Timeout: connecting to the server failed). Check the address and port, that "
         "the server is running, and the network between you and it."},
        {{FailureKind::ClientNotTrusted, 0, ""},
         "The server most likely does not trust this client yet. On the server, trust the Halvex certificate (SHA-1 "
         "thumbprint ), then connect again."},
        {{FailureKind::RejectedEarlier, 0, ""},
         "You rejected this server's certificate earlier. To review it again, use Review again, or remove it from the "
         "rejected folder of the certificate store."},
        {{FailureKind::ServerChangedCertificate, 0, ""},
         "The server changed its certificate since you reviewed it. Connect again to review the new one."},
        {{FailureKind::ApplicationUriMismatch, 0, ""},
         "A certificate's ApplicationUri does not match the application that presented it. Regenerate the certificate "
         "with the right ApplicationUri."},
        {{FailureKind::CertificateTimeInvalid, 0, ""},
         "A certificate in this connection has expired or is not valid yet (the server's or ours). Check the clocks on "
         "both machines and the certificates' validity dates."},
        {{FailureKind::LoginRefused, 0, ""},
         "The server refused the login. Check the user name and password, or the user certificate."},
        {{FailureKind::UserSignatureInvalid, 0, ""},
         "The server could not verify the signature made with the user certificate. Check that the key belongs to the "
         "certificate."},
        {{FailureKind::SecurityPolicyRejected, 0, ""},
         "The server does not accept this security policy. Pick another endpoint from the server's list."},
        {{FailureKind::EndpointUrlInvalid, 0, ""},
         "The server does not accept this endpoint URL. Check the address and the path."},
        {{FailureKind::TooManySessions, 0, ""},
         "The server has no room for another session. Close a session of another client, or raise the server's "
         "session limit."},
        {{FailureKind::OwnCertificateRefused, 0x80120000, ""},
         "The server refused Halvex's own certificate (Bad_CertificateInvalid). Check the host name and ApplicationUri "
         "in our certificate against what the server expects, or renew it."},
        {{FailureKind::TimestampRejected, 0, ""},
         "The server rejected the time stamp of a request: the clocks of the two machines differ too much."},
        {{FailureKind::NoServerCertificateForPassword, 0, ""},
         "The server offers no certificate to encrypt the password with, so nothing was sent. Choose a secured "
         "endpoint."},
        {{FailureKind::PasswordWouldTravelUnencrypted, 0, ""},
         "The password would travel unencrypted (SecurityPolicy None and a user token policy None), so nothing was "
         "sent. Choose a secured endpoint."},
        {{FailureKind::KeyNeedsPassphrase, 0, ""},
         "The private key of the user certificate is encrypted and needs its passphrase, so nothing was sent. Enter it "
         "under Identity."},
        {{FailureKind::KeyPassphraseWrong, 0, ""}, "The key passphrase is wrong, so nothing was sent. Check it under Identity."},
        {{FailureKind::UserCertificateUnusable, 0, "the key is not RSA"},
         "The user certificate or its private key cannot be used (the key is not RSA), so nothing was sent. Check the "
         "files under Identity."},
        {{FailureKind::Status, 0x80AB0000, ""},
         "The connection failed with Bad_InvalidArgument (0x80AB0000): One or more arguments are invalid."},
        {{FailureKind::Status, 0x80AB0401, ""},
         "The connection failed with Bad_InvalidArgument (0x80AB0401): One or more arguments are invalid."},
        {{FailureKind::Status, 0x80FF0000, ""}, "The connection failed with Bad_0x80FF0000 (0x80FF0000)."},
        {{FailureKind::Status, 0x40FF0000, ""}, "The connection failed with Uncertain_0x40FF0000 (0x40FF0000)."},
        {{FailureKind::Status, 0, ""}, "The connection failed with Good (0x00000000): The operation succeeded."},
    };
    // The kind is cast to its number because a scoped enumeration cannot be streamed as it is.
    for (const auto& c : cases) EXPECT_EQ(explain_status(c.failure), c.text) << static_cast<int>(c.failure.kind);
}

}  // namespace
