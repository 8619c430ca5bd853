/*
 * Turns the status code of a failed connection attempt into a failure kind, and that kind into a
 * sentence for the user. classify_failure looks the code up in a table of classes and refines the
 * class with what the context knows about the attempt, then keeps only the detail that the kind's
 * sentence needs. explain_status later builds the sentence from the stored failure alone. The two
 * functions must agree on which kinds use the text field and which use the status field.
 */
#include <opc_engine/stack/failure.hpp>

#include <opc_core/codec/text/status.hpp>
#include <ua/wire/error.hpp>

#include <fmt/format.h>

#include <array>
#include <utility>

namespace opc_engine::stack {
namespace {

// The classes of the status codes that mean something particular for a connection attempt.
enum class Class {
    // First in the list, so it is also the class with the value 0; see the size of the table
    // below.
    Unreachable,
    ChannelBroke,       // unreachable, unless a secured channel's opening went unanswered
    Untrusted,          // the server does not trust us, or (with a rejected certificate) changed its own
    UriInvalid,
    TimeInvalid,
    LoginRefused,
    UserSignature,
    PolicyRejected,
    UrlInvalid,
    TooManySessions,
    CertificateRefused, // ours refused, or (with a rejected certificate) the server changed its own
    Timestamp,
    // What class_of returns for a code that is not in the table.
    Other,
};

// The size has to equal the number of entries. Too small does not compile, but too large would add
// zero-filled entries that pair the status 0 with Unreachable, the first class. Codes not listed
// here need no entry: they end as Other and are explained by their own name and description.
constexpr std::array<std::pair<std::uint32_t, Class>, 27> class_table{{
    {ua::status::Bad_CommunicationError, Class::ChannelBroke},
    {ua::status::Bad_Timeout, Class::Unreachable},
    {ua::status::Bad_ServerNotConnected, Class::ChannelBroke},
    {ua::status::Bad_ServerHalted, Class::Unreachable},
    {ua::status::Bad_CertificateInvalid, Class::CertificateRefused},
    {ua::status::Bad_SecurityChecksFailed, Class::Untrusted},
    {ua::status::Bad_CertificateTimeInvalid, Class::TimeInvalid},
    {ua::status::Bad_CertificateIssuerTimeInvalid, Class::TimeInvalid},
    {ua::status::Bad_CertificateHostNameInvalid, Class::CertificateRefused},
    {ua::status::Bad_CertificateUriInvalid, Class::UriInvalid},
    {ua::status::Bad_CertificateUseNotAllowed, Class::CertificateRefused},
    {ua::status::Bad_CertificateUntrusted, Class::Untrusted},
    {ua::status::Bad_UserAccessDenied, Class::LoginRefused},
    {ua::status::Bad_IdentityTokenInvalid, Class::LoginRefused},
    {ua::status::Bad_IdentityTokenRejected, Class::LoginRefused},
    {ua::status::Bad_InvalidTimestamp, Class::Timestamp},
    {ua::status::Bad_NoCommunication, Class::Unreachable},
    {ua::status::Bad_SecurityPolicyRejected, Class::PolicyRejected},
    {ua::status::Bad_TooManySessions, Class::TooManySessions},
    {ua::status::Bad_UserSignatureInvalid, Class::UserSignature},
    {ua::status::Bad_TcpServerTooBusy, Class::Unreachable},
    {ua::status::Bad_TcpEndpointUrlInvalid, Class::UrlInvalid},
    {ua::status::Bad_RequestTimeout, Class::Unreachable},
    {ua::status::Bad_SecureChannelClosed, Class::ChannelBroke},
    {ua::status::Bad_NotConnected, Class::ChannelBroke},
    {ua::status::Bad_ConnectionRejected, Class::Unreachable},
    {ua::status::Bad_ConnectionClosed, Class::ChannelBroke},
}};

Class class_of(std::uint32_t status) {
    // The upper 16 bits identify the status and the lower ones carry extra flags. Without the
    // mask, 0x800A0400 would not match Bad_Timeout, which is 0x800A0000, and would be classed as
    // Other.
    const std::uint32_t code = status & 0xFFFF0000u;
    for (const auto& [c, cls] : class_table)
        if (c == code) return cls;
    return Class::Other;
}

// The context matters for three classes only: ChannelBroke, Untrusted and CertificateRefused. The
// others map straight to one kind.
FailureKind kind_of(Class cls, const FailureContext& ctx) {
    switch (cls) {
        case Class::Unreachable: return FailureKind::Unreachable;
        case Class::ChannelBroke:
            // A secured channel whose opening went out and never came back: the server most likely
            // dropped it because it does not trust our certificate.
            return ctx.secured && ctx.request_seen && !ctx.response_seen ? FailureKind::ClientNotTrusted
                                                                         : FailureKind::Unreachable;
        case Class::Untrusted:
            // The same code has two readings. With a non-empty rejected folder the doubt falls on
            // the server's certificate, without one on ours.
            return ctx.rejected_nonempty ? FailureKind::ServerChangedCertificate : FailureKind::ClientNotTrusted;
        case Class::UriInvalid: return FailureKind::ApplicationUriMismatch;
        case Class::TimeInvalid: return FailureKind::CertificateTimeInvalid;
        case Class::LoginRefused: return FailureKind::LoginRefused;
        case Class::UserSignature: return FailureKind::UserSignatureInvalid;
        case Class::PolicyRejected: return FailureKind::SecurityPolicyRejected;
        case Class::UrlInvalid: return FailureKind::EndpointUrlInvalid;
        case Class::TooManySessions: return FailureKind::TooManySessions;
        case Class::CertificateRefused:
            // Follows the same test as Untrusted, but the remaining case blames the content of our
            // certificate and not a lack of trust in it.
            return ctx.rejected_nonempty ? FailureKind::ServerChangedCertificate : FailureKind::OwnCertificateRefused;
        case Class::Timestamp: return FailureKind::TimestampRejected;
        case Class::Other: break;
    }
    // Reached for Other, and it leaves the status itself to speak for the failure.
    return FailureKind::Status;
}

std::string status_text(std::uint32_t status) { return opc_core::codec::text::status_code_text(status).str(); }

// Prints the full status, including the low bits that class_of masks away, so the number shown is
// the one that was received. A code without a known description gets the shorter sentence.
std::string explain_other_status(std::uint32_t status) {
    const auto description = opc_core::codec::text::status_description(status);
    if (description)
        return fmt::format("The connection failed with {} (0x{:08X}): {}", status_text(status), status, *description);
    return fmt::format("The connection failed with {} (0x{:08X}).", status_text(status), status);
}

}  // namespace

std::string failure_detail(std::uint32_t status, const std::string& detail) {
    // Without a detail the name stands alone, which avoids a trailing colon.
    if (detail.empty()) return status_text(status);
    return fmt::format("{}: {}", status_text(status), detail);
}

// The meaning of the text field depends on the kind: for Unreachable it is the status name with
// the detail, for ClientNotTrusted our own thumbprint. For the other kinds produced here the
// detail is dropped, so a caller that wants to keep it has to do so itself.
ConnectFailure classify_failure(std::uint32_t status, const std::string& detail, const FailureContext& context) {
    ConnectFailure out;
    out.kind = kind_of(class_of(status), context);
    switch (out.kind) {
        case FailureKind::Unreachable: out.text = failure_detail(status, detail); break;
        // The thumbprint is stored now because explain_status gets no context and needs it for the
        // instruction to the user.
        case FailureKind::ClientNotTrusted: out.text = context.own_thumbprint; break;
        case FailureKind::OwnCertificateRefused:
        // Both kinds name the code in their sentence, so it is kept unmasked.
        case FailureKind::Status: out.status = status; break;
        default: break;
    }
    return out;
}

// The switch has no default, so a compiler that checks enum switches can point out a new kind that
// has no sentence yet. A kind that reads failure.text or failure.status depends on whoever built
// the failure having filled that field.
std::string explain_status(const ConnectFailure& failure) {
    switch (failure.kind) {
        case FailureKind::Unreachable:
            return fmt::format("Could not reach the server ({}). Check the address and port, that the server is "
                               "running, and the network between you and it.",
                               failure.text);
        case FailureKind::ClientNotTrusted:
            return fmt::format("The server most likely does not trust this client yet. On the server, trust the "
                               "Halvex certificate (SHA-1 thumbprint {}), then connect again.",
                               failure.text);
        // No status code leads kind_of to this kind, so classify_failure does not produce it; code
        // that builds a ConnectFailure has to set it directly. The same holds for the password,
        // passphrase and unusable user certificate kinds below.
        case FailureKind::RejectedEarlier:
            return "You rejected this server's certificate earlier. To review it again, use Review again, or remove "
                   "it from the rejected folder of the certificate store.";
        case FailureKind::ServerChangedCertificate:
            return "The server changed its certificate since you reviewed it. Connect again to review the new one.";
        case FailureKind::ApplicationUriMismatch:
            return "A certificate's ApplicationUri does not match the application that presented it. Regenerate the "
                   "certificate with the right ApplicationUri.";
        case FailureKind::CertificateTimeInvalid:
            return "A certificate in this connection has expired or is not valid yet (the server's or ours). Check "
                   "the clocks on both machines and the certificates' validity dates.";
        case FailureKind::LoginRefused:
            return "The server refused the login. Check the user name and password, or the user certificate.";
        case FailureKind::UserSignatureInvalid:
            return "The server could not verify the signature made with the user certificate. Check that the key "
                   "belongs to the certificate.";
        case FailureKind::SecurityPolicyRejected:
            return "The server does not accept this security policy. Pick another endpoint from the server's list.";
        case FailureKind::EndpointUrlInvalid:
            return "The server does not accept this endpoint URL. Check the address and the path.";
        case FailureKind::TooManySessions:
            return "The server has no room for another session. Close a session of another client, or raise the "
                   "server's session limit.";
        // Reads the status and not the text, matching what classify_failure stores for this kind.
        case FailureKind::OwnCertificateRefused:
            return fmt::format("The server refused Halvex's own certificate ({}). Check the host name and "
                               "ApplicationUri in our certificate against what the server expects, or renew it.",
                               status_text(failure.status));
        case FailureKind::TimestampRejected:
            return "The server rejected the time stamp of a request: the clocks of the two machines differ too much.";
        case FailureKind::NoServerCertificateForPassword:
            return "The server offers no certificate to encrypt the password with, so nothing was sent. Choose a "
                   "secured endpoint.";
        case FailureKind::PasswordWouldTravelUnencrypted:
            return "The password would travel unencrypted (SecurityPolicy None and a user token policy None), so "
                   "nothing was sent. Choose a secured endpoint.";
        case FailureKind::KeyNeedsPassphrase:
            return "The private key of the user certificate is encrypted and needs its passphrase, so nothing was "
                   "sent. Enter it under Identity.";
        case FailureKind::KeyPassphraseWrong:
            return "The key passphrase is wrong, so nothing was sent. Check it under Identity.";
        // The reason in the parentheses comes from failure.text, which the code that builds this
        // failure has to fill.
        case FailureKind::UserCertificateUnusable:
            return fmt::format("The user certificate or its private key cannot be used ({}), so nothing was sent. "
                               "Check the files under Identity.",
                               failure.text);
        case FailureKind::Status: break;
    }
    // Status arrives here through its break, and so would a value outside the enum, so the
    // function returns a sentence in either case.
    return explain_other_status(failure.status);
}

}  // namespace opc_engine::stack
