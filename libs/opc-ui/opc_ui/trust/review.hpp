// The short summary of a certificate that the connection rows, the certificate review and the
// trust dialogs show: names, URI, host names and addresses, the validity dates, the key, the
// signature algorithm and the thumbprints. A server certificate that waits for the user's decision
// is reviewed with its six checks, and the trust dialog starts from that review.
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>
#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/wall_time.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::live {
struct LiveLink;
}

namespace opc_ui::trust {

struct CertSummary {
    std::string subject;
    std::string issuer;
    std::string san_uri;  // empty when the certificate names no URI
    std::vector<std::string> dns_names;
    std::vector<std::string> ip_addresses;
    std::string valid_from;  // YYYY-MM-DD
    std::string valid_to;
    std::string key;  // "RSA 2048", or "not RSA"
    std::string signature_algorithm;
    std::string sha1;
    std::string sha256;
    bool self_signed = false;
    friend bool operator==(const CertSummary&, const CertSummary&) = default;
};

// The UTC date of an instant as YYYY-MM-DD; instants before 1970 give 1970-01-01.
std::string date_text(const opc_engine::WallTime& instant);

CertSummary cert_summary(const opc_engine::pki::CertSummary& certificate);

// How a check came out, numbered as the engine's levels: a failed check makes the engine refuse
// the certificate, so the dialog offers only Reject.
enum class CheckStatus : std::uint8_t { Passed = 0, Warning = 1, Failed = 2 };

// One row of a certificate's check list, with the engine's explanation of the outcome.
struct CertCheck {
    std::string detail;
    std::string label;
    CheckStatus status = CheckStatus::Failed;
    friend bool operator==(const CertCheck&, const CertCheck&) = default;
};

// A server certificate waiting for a decision: its summary and six checks, the issuer first and
// the key usage last.
struct CertificateReview {
    CertSummary summary;
    std::vector<CertCheck> checks;
    friend bool operator==(const CertificateReview&, const CertificateReview&) = default;
};

// The review of the certificate the record's connection waits on; none unless the connection waits
// for a trust decision and holds the certificate. Called under the shared state's read lock; the
// result is a copy.
std::optional<CertificateReview> certificate_checks(const opc_engine::engine::shared::ConnRecord& record);

// One outcome line after a decision; spans between backticks are code.
enum class TrustLineState : std::uint8_t { Pending = 0, Done = 1, Failed = 2 };
struct TrustLine {
    std::string text;
    TrustLineState state = TrustLineState::Pending;
    friend bool operator==(const TrustLine&, const TrustLine&) = default;
};

// Numbered as the decision is sent: 2 is none yet.
enum class TrustDecision : std::uint8_t { ForSession = 0, Permanent = 1, None = 2 };

// The certificate this connection's saved profile trusted last, and the date text of that trust
// (empty when the profile kept none).
struct TrustedBefore {
    std::string thumbprint;
    std::string on;
    friend bool operator==(const TrustedBefore&, const TrustedBefore&) = default;
};

// The trust dialog's record for one server certificate; the dialog owns it once it is open.
struct TrustPrompt {
    std::string name;
    std::string address;  // the endpoint URL
    CertSummary certificate;
    std::vector<CertCheck> checks;
    std::vector<TrustLine> lines;       // empty until a decision
    std::optional<std::string> profile;  // the id of the live entry of `connection`
    std::optional<TrustedBefore> trusted_before;
    opc_engine::ConnId connection;
    bool test_session = false;  // started by the connection dialog's test
    bool finished = false;
    bool credentials_failed = false;
    TrustDecision decision = TrustDecision::None;
    bool accepted = false;    // the engine carried the decision out: the certificate is the session's
    bool remembered = false;  // a permanent trust recorded with the profile or the test
    friend bool operator==(const TrustPrompt&, const TrustPrompt&) = default;
};

// The dialog's first state. The profile whose earlier trust counts is the test's (none for a test
// of an unsaved profile), else the live entry's; its id is matched byte for byte.
TrustPrompt review_state(const live::LiveLink& live, opc_engine::ConnId conn, std::string name, std::string address,
                         CertificateReview review);

}  // namespace opc_ui::trust
