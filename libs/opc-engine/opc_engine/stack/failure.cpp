#include <opc_engine/stack/failure.hpp>

#include <opc_core/codec/text/status.hpp>

#include <fmt/format.h>

#include <array>
#include <utility>

namespace opc_engine::stack {
namespace {

// The classes of the status codes that mean something particular for a connection attempt.
enum class Class {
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
    Other,
};

constexpr std::array<std::pair<std::uint32_t, Class>, 27> class_table{{
    {0x80050000, Class::ChannelBroke},       // Bad_CommunicationError
    {0x800A0000, Class::Unreachable},        // Bad_Timeout
    {0x800D0000, Class::ChannelBroke},       // Bad_ServerNotConnected
    {0x800E0000, Class::Unreachable},        // Bad_ServerHalted
    {0x80120000, Class::CertificateRefused}, // Bad_CertificateInvalid
    {0x80130000, Class::Untrusted},          // Bad_SecurityChecksFailed
    {0x80140000, Class::TimeInvalid},        // Bad_CertificateTimeInvalid
    {0x80150000, Class::TimeInvalid},        // Bad_CertificateIssuerTimeInvalid
    {0x80160000, Class::CertificateRefused}, // Bad_CertificateHostNameInvalid
    {0x80170000, Class::UriInvalid},         // Bad_CertificateUriInvalid
    {0x80180000, Class::CertificateRefused}, // Bad_CertificateUseNotAllowed
    {0x801A0000, Class::Untrusted},          // Bad_CertificateUntrusted
    {0x801F0000, Class::LoginRefused},       // Bad_UserAccessDenied
    {0x80200000, Class::LoginRefused},       // Bad_IdentityTokenInvalid
    {0x80210000, Class::LoginRefused},       // Bad_IdentityTokenRejected
    {0x80230000, Class::Timestamp},          // Bad_InvalidTimestamp
    {0x80310000, Class::Unreachable},        // Bad_NoCommunication
    {0x80550000, Class::PolicyRejected},     // Bad_SecurityPolicyRejected
    {0x80560000, Class::TooManySessions},    // Bad_TooManySessions
    {0x80570000, Class::UserSignature},      // Bad_UserSignatureInvalid
    {0x807D0000, Class::Unreachable},        // Bad_TcpServerTooBusy
    {0x80830000, Class::UrlInvalid},         // Bad_TcpEndpointUrlInvalid
    {0x80850000, Class::Unreachable},        // Bad_RequestTimeout
    {0x80860000, Class::ChannelBroke},       // Bad_SecureChannelClosed
    {0x808A0000, Class::ChannelBroke},       // Bad_NotConnected
    {0x80AC0000, Class::Unreachable},        // Bad_ConnectionRejected
    {0x80AE0000, Class::ChannelBroke},       // Bad_ConnectionClosed
}};

Class class_of(std::uint32_t status) {
    const std::uint32_t code = status & 0xFFFF0000u;
    for (const auto& [c, cls] : class_table)
        if (c == code) return cls;
    return Class::Other;
}

FailureKind kind_of(Class cls, const FailureContext& ctx) {
    switch (cls) {
        case Class::Unreachable: return FailureKind::Unreachable;
        case Class::ChannelBroke:
            // A secured channel whose opening went out and never came back: the server most likely
            // dropped it because it does not trust our certificate.
            return ctx.secured && ctx.request_seen && !ctx.response_seen ? FailureKind::ClientNotTrusted
                                                                         : FailureKind::Unreachable;
        case Class::Untrusted:
            return ctx.rejected_nonempty ? FailureKind::ServerChangedCertificate : FailureKind::ClientNotTrusted;
        case Class::UriInvalid: return FailureKind::ApplicationUriMismatch;
        case Class::TimeInvalid: return FailureKind::CertificateTimeInvalid;
        case Class::LoginRefused: return FailureKind::LoginRefused;
        case Class::UserSignature: return FailureKind::UserSignatureInvalid;
        case Class::PolicyRejected: return FailureKind::SecurityPolicyRejected;
        case Class::UrlInvalid: return FailureKind::EndpointUrlInvalid;
        case Class::TooManySessions: return FailureKind::TooManySessions;
        case Class::CertificateRefused:
            return ctx.rejected_nonempty ? FailureKind::ServerChangedCertificate : FailureKind::OwnCertificateRefused;
        case Class::Timestamp: return FailureKind::TimestampRejected;
        case Class::Other: break;
    }
    return FailureKind::Status;
}

std::string status_text(std::uint32_t status) { return opc_core::codec::text::status_code_text(status).str(); }

std::string explain_other_status(std::uint32_t status) {
    const auto description = opc_core::codec::text::status_description(status);
    if (description)
        return fmt::format("The connection failed with {} (0x{:08X}): {}", status_text(status), status, *description);
    return fmt::format("The connection failed with {} (0x{:08X}).", status_text(status), status);
}

}  // namespace

std::string failure_detail(std::uint32_t status, const std::string& detail) {
    if (detail.empty()) return status_text(status);
    return fmt::format("{}: {}", status_text(status), detail);
}

ConnectFailure classify_failure(std::uint32_t status, const std::string& detail, const FailureContext& context) {
    ConnectFailure out;
    out.kind = kind_of(class_of(status), context);
    switch (out.kind) {
        case FailureKind::Unreachable: out.text = failure_detail(status, detail); break;
        case FailureKind::ClientNotTrusted: out.text = context.own_thumbprint; break;
        case FailureKind::OwnCertificateRefused:
        case FailureKind::Status: out.status = status; break;
        default: break;
    }
    return out;
}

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
        case FailureKind::UserCertificateUnusable:
            return fmt::format("The user certificate or its private key cannot be used ({}), so nothing was sent. "
                               "Check the files under Identity.",
                               failure.text);
        case FailureKind::Status: break;
    }
    return explain_other_status(failure.status);
}

}  // namespace opc_engine::stack
