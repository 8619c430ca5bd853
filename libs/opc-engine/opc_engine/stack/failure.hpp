// Why a connection attempt or an endpoint discovery failed, in words the user can act on: the
// kind of failure, its classification from a status code and the facts of the attempt, and the
// explanation of each kind.
#pragma once

#include <cstdint>
#include <string>

namespace opc_engine::stack {

// The kind numbers are fixed: the views map them to their notice categories by number.
enum class FailureKind : std::uint32_t {
    Unreachable = 0,                     // detail text
    ClientNotTrusted = 1,                // own certificate's SHA-1 thumbprint
    RejectedEarlier = 2,
    ServerChangedCertificate = 3,
    ApplicationUriMismatch = 4,
    CertificateTimeInvalid = 5,
    LoginRefused = 6,
    UserSignatureInvalid = 7,
    SecurityPolicyRejected = 8,
    EndpointUrlInvalid = 9,
    TooManySessions = 10,
    OwnCertificateRefused = 11,          // status code
    TimestampRejected = 12,
    NoServerCertificateForPassword = 13,
    PasswordWouldTravelUnencrypted = 14,
    KeyNeedsPassphrase = 15,
    KeyPassphraseWrong = 16,
    UserCertificateUnusable = 17,        // detail text
    Status = 18,                         // status code
};

struct ConnectFailure {
    FailureKind kind = FailureKind::Status;
    std::uint32_t status = 0;  // kinds 11 and 18
    std::string text;          // kinds 0, 1 and 17

    friend bool operator==(const ConnectFailure&, const ConnectFailure&) = default;
};

// The facts of the current attempt that the classification needs.
struct FailureContext {
    std::string own_thumbprint;     // the own certificate's SHA-1 thumbprint, empty without one
    bool secured = false;           // the profile's security policy is not None
    bool request_seen = false;      // an OpenSecureChannel request of this attempt went out
    bool response_seen = false;     // an OpenSecureChannel response came back
    bool rejected_nonempty = false; // the working folder's "rejected" holds a certificate
};

// The status code's name ("Bad_Timeout"), then ": " and `detail` unless it is empty.
std::string failure_detail(std::uint32_t status, const std::string& detail);

// The kind of a failed service call, by the status code without its info bits.
ConnectFailure classify_failure(std::uint32_t status, const std::string& detail, const FailureContext& context);

// One or two sentences for the user; every kind has one.
std::string explain_status(const ConnectFailure& failure);

}  // namespace opc_engine::stack
