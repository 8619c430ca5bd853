// The user's trust decision about a server certificate: the certificate store decides alone when
// it can (rejected earlier, trusted on disk or for this run), otherwise the assessment is shown
// and the connection waits for TrustCertificate or RejectCertificate; once a certificate is
// accepted, the traffic is checked for the server presenting another one, and after a failed
// reconnect GetEndpoints is.
#pragma once

#include <opc_engine/engine/conn/cert_checks.hpp>
#include <opc_engine/engine/conn/tap_event.hpp>
#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/stack/session_stream.hpp>

#include <hvx_core/channel.hpp>

#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

namespace opc_engine::engine::conn {

struct TrustedServerCertificate {
    pki::Bytes der;
    std::vector<stack::EndpointCertificate> endpoints;  // as GetEndpoints listed them
    bool check_open_channel = false;                    // the channel is secured
};

struct PendingTrust {
    pki::ParsedCert certificate;
    CertificateReview review;
    hvx_core::Sender<std::monostate> decision;
};

// What one connection's trust handling works with.
struct TrustContext {
    shared::Shared& shared;
    EngineSettings& settings;
    ConnId conn;
    bool persist = true;  // a Connect; false for a TestConnect
    std::optional<PendingTrust>& pending;
    std::optional<TrustedServerCertificate>& trusted;
};

enum class ReviewOutcome { Refused, Accepted, AwaitingUser };

ReviewOutcome review_certificate(TrustContext& ctx, stack::event::CertificateReview review);

// TrustCertificate; true when the connection goes on.
bool trust_certificate(TrustContext& ctx, bool permanent);
// RejectCertificate; true when a pending decision was rejected (the connection ends failed).
bool reject_certificate(TrustContext& ctx);

void mark_trust_failed(shared::Shared& shared, ConnId conn, std::uint32_t status, stack::ConnectFailure failure,
                       std::optional<pki::CertSummary> summary);

// The detail of a mismatch between what the server presents in `event` and what was accepted.
std::optional<std::string> certificate_change(const TapEvent& event, const TrustedServerCertificate& trusted);

// After a failed reconnect: the detail when GetEndpoints, which needs no security, now lists
// another certificate for the endpoint a connect of `profile` takes than the trusted `der`; none
// when it is the same or there is no answer to compare.
asio::awaitable<std::optional<std::string>> listed_certificate_change(ConnectionProfile profile,
                                                                     pki::ClientIdentity identity, pki::Bytes der);

}  // namespace opc_engine::engine::conn
