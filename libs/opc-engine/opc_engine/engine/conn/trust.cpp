/*
 * Decides whether a server's certificate is accepted and passes the answer to the connect that
 * waits for it. review_certificate settles known certificates at once from the PKI folders and the
 * session's trusted set; otherwise it parks the decision's sender in ctx.pending.
 * trust_certificate or reject_certificate later takes it out again, and a refused trust attempt
 * leaves it there for another try. ctx.trusted holds what certificate_change compares later
 * traffic with.
 */
#include <opc_engine/engine/conn/trust.hpp>

#include <opc_engine/engine/conn/log_target.hpp>
#include <opc_engine/engine/conn/upkeep.hpp>

#include <opc_engine/pki/cert_store.hpp>
#include <opc_engine/pki/pki_dirs.hpp>
#include <opc_engine/stack/client.hpp>
#include <opc_engine/stack/setup_failure.hpp>

#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_engine::engine::conn {
namespace {

constexpr const char* not_waiting = "the connection is not waiting for a trust decision";

std::string without_colons(std::string text) {
    std::erase(text, ':');
    return text;
}

// Updates the record before sending the decision, so the review is gone from it by the time the
// connect is told to go on. `connecting` is true only after a wait, when the state has to leave
// AwaitingTrust.
void accept(TrustContext& ctx, hvx_core::Sender<std::monostate>& decision, const pki::CertSummary& summary,
            bool connecting) {
    ctx.shared.write([&](shared::State& s, std::uint64_t version) {
        if (auto* r = s.connection(ctx.conn)) {
            r->certificate_review.reset();
            r->server_certificate = summary;
            if (connecting) change_state(*r, shared::ConnState::Connecting);
            r->stamp = version;
        }
    });
    decision.send(std::monostate{});
}

// The order of this list picks the reason shown when several checks block. The result points into
// `review` and lives no longer than it.
const CheckResult* first_blocking(const CertificateReview& review) {
    for (const CheckResult* check : {&review.validity, &review.host, &review.application_uri, &review.key,
                                     &review.issuer, &review.key_usage})
        if (check->level == CheckLevel::Blocking) return check;
    return nullptr;
}

bool same_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) { return a == b; }

// A decision that cannot be carried out: the error queue hears of it, and the review that still
// waits says why, for the prompt that asked.
void refuse_decision(TrustContext& ctx, std::string text) {
    ctx.shared.write([&](shared::State& s, std::uint64_t version) {
        auto* r = s.connection(ctx.conn);
        if (!r || !r->certificate_review) return;
        // Copied, because the text is moved into the error queue afterwards.
        r->certificate_review->refused = text;
        r->stamp = version;
    });
    ctx.shared.put_error(ctx.conn, std::move(text));
}

}  // namespace

void mark_trust_failed(shared::Shared& shared, ConnId conn, std::uint32_t status, stack::ConnectFailure failure,
                       std::optional<pki::CertSummary> summary) {
    // The text is made first, since `failure` is moved into the record below. Without a summary
    // the record keeps the server certificate it had.
    std::string text = stack::explain_status(failure);
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* r = s.connection(conn);
        if (!r) return;
        record_failure(*r, {std::move(text), status}, std::move(failure));
        if (summary) r->server_certificate = std::move(summary);
        r->stamp = version;
    });
}

ReviewOutcome review_certificate(TrustContext& ctx, stack::event::CertificateReview review) {
    auto parsed = pki::summarize_certificate(ua::pki::leaf_of(review.certificate));
    if (!parsed) {
        mark_trust_failed(ctx.shared, ctx.conn, ua::status::Bad_CertificateInvalid,
                          {stack::FailureKind::Status, ua::status::Bad_CertificateInvalid, {}}, std::nullopt);
        HVX_WARN(log_target, "the server's certificate cannot be read", {"error", parsed.error()});
        return ReviewOutcome::Refused;
    }
    // A reference into `parsed`, so it must not be used once *parsed is moved into the pending
    // decision below.
    const pki::Bytes& der = parsed->summary.der;
    const auto& root = ctx.settings.pki_root;
    // The rejected folder is asked first, so a certificate found in both folders is refused.
    // Returning without a send lets the decision's sender go with `review`.
    if (!pki::find_certificate_files(root / "rejected" / "certs", der).empty()) {
        mark_trust_failed(ctx.shared, ctx.conn, ua::status::Bad_CertificateUntrusted,
                          {stack::FailureKind::RejectedEarlier, 0, {}}, parsed->summary);
        return ReviewOutcome::Refused;
    }
    TrustedServerCertificate trusted{der, review.endpoints, review.secured};
    bool known = !pki::find_certificate_files(root / "trusted" / "certs", der).empty();
    if (!known) {
        std::lock_guard lock(ctx.settings.session_trust_mutex);
        known = ctx.settings.session_trust.contains(parsed->summary.sha256);
    }
    if (known) {
        accept(ctx, review.decision, parsed->summary, false);
        ctx.trusted = std::move(trusted);
        return ReviewOutcome::Accepted;
    }
    CertificateReview assessed = assess_certificate(*parsed, review.host, review.server_application_uri,
                                                    static_cast<std::uint8_t>(review.policy), root);
    ctx.shared.write([&](shared::State& s, std::uint64_t version) {
        if (auto* r = s.connection(ctx.conn)) {
            change_state(*r, shared::ConnState::AwaitingTrust);
            // Copied for display; the pending decision below gets the original, which
            // trust_certificate checks for blocking results.
            r->certificate_review = assessed;
            r->stamp = version;
        }
    });
    ctx.pending = PendingTrust{std::move(*parsed), std::move(assessed), std::move(review.decision)};
    // Set before the user has answered, because trust_certificate does not fill it in itself.
    ctx.trusted = std::move(trusted);
    return ReviewOutcome::AwaitingUser;
}

bool trust_certificate(TrustContext& ctx, bool permanent) {
    if (!ctx.pending) {
        ctx.shared.put_error(ctx.conn, not_waiting);
        return false;
    }
    PendingTrust& pending = *ctx.pending;
    // The pending decision stays in place after a refusal here or a failed save below, so the user
    // can still reject the certificate or try again.
    if (const CheckResult* blocking = first_blocking(pending.review)) {
        refuse_decision(ctx, fmt::format("this certificate cannot be trusted for this connection: {}", blocking->detail));
        return false;
    }
    const auto& cert = pending.certificate;
    const auto& root = ctx.settings.pki_root;
    // A Connect stores permanent trust as a file and other trust in the session's set. A
    // TestConnect writes no file: permanent trust is kept in test_trusted under the SHA-1 without
    // colons, so "AB:CD" becomes "ABCD", and one-time trust is stored nowhere.
    if (ctx.persist && permanent) {
        auto saved = pki::save_trusted(root, cert);
        if (!saved) {
            refuse_decision(ctx, fmt::format("the certificate was not saved to the trusted folder: {}", saved.error()));
            return false;
        }
    } else if (ctx.persist) {
        {
            std::lock_guard lock(ctx.settings.session_trust_mutex);
            ctx.settings.session_trust.insert(cert.summary.sha256);
        }
        pki::remove_from_rejected(root, cert.summary.der);
    } else if (permanent) {
        std::lock_guard lock(ctx.settings.test_trusted_mutex);
        ctx.settings.test_trusted.insert_or_assign(without_colons(cert.summary.sha1), cert.summary.der);
    }
    // `pending` and `cert` refer into ctx.pending and end with the reset, so the lines after it
    // use `taken`.
    PendingTrust taken = std::move(*ctx.pending);
    ctx.pending.reset();
    accept(ctx, taken.decision, taken.certificate.summary, true);
    return true;
}

bool reject_certificate(TrustContext& ctx) {
    if (!ctx.pending) {
        ctx.shared.put_error(ctx.conn, not_waiting);
        return false;
    }
    PendingTrust taken = std::move(*ctx.pending);
    ctx.pending.reset();
    const auto& cert = taken.certificate;
    const auto& root = ctx.settings.pki_root;
    if (ctx.persist) {
        hvx_core::Status saved = pki::PkiDirs::create(root);
        if (saved)
            saved = pki::write_file_atomic(root / "rejected" / "certs" / pki::certificate_file_name(cert), cert.summary.der);
        // Trusted copies go only once the rejected file is written. A copy that cannot be removed
        // does no harm, because review_certificate looks into the rejected folder first.
        if (saved) {
            for (const auto& path : pki::find_certificate_files(root / "trusted" / "certs", cert.summary.der)) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        } else {
            ctx.shared.put_error(ctx.conn, fmt::format("the certificate was not saved to the rejected folder: {}", saved.error()));
        }
    }
    // Reached even when saving failed: the rejection still holds for this connection.
    mark_trust_failed(ctx.shared, ctx.conn, ua::status::Bad_CertificateUntrusted, {stack::FailureKind::RejectedEarlier, 0, {}},
                      cert.summary);
    return true;  // `taken` goes here, closing the decision channel
}

std::optional<std::string> certificate_change(const TapEvent& event, const TrustedServerCertificate& trusted) {
    if (event.open_channel && event.open_channel->received && trusted.check_open_channel &&
        !event.open_channel->certificate.empty() &&
        !ua::pki::same_leaf(event.open_channel->certificate, trusted.der))
        return "the OpenSecureChannel response carries another certificate";
    if (!event.create_session) return std::nullopt;
    const auto& created = *event.create_session;
    if (!created.server_certificate.empty() && !ua::pki::same_leaf(created.server_certificate, trusted.der))
        return "the CreateSession response carries another certificate";
    // Entries are paired by policy and mode, and one match among the pairs is enough. If
    // GetEndpoints listed certificates A and B for the same pair and CreateSession lists B, A
    // fails, B matches and nothing is reported. An entry with no counterpart is skipped.
    for (const auto& listed : created.endpoints) {
        if (listed.certificate.empty()) continue;
        bool paired = false, matched = false;
        for (const auto& known : trusted.endpoints) {
            if (known.policy_uri != listed.policy_uri || known.mode != listed.mode) continue;
            paired = true;
            matched |= same_bytes(known.certificate, listed.certificate);
        }
        if (paired && !matched) return "the CreateSession response lists an endpoint with another certificate than GetEndpoints did";
    }
    return std::nullopt;
}

// The parameters are taken by value so that the coroutine owns them across its wait.
asio::awaitable<std::optional<std::string>> listed_certificate_change(ConnectionProfile profile,
                                                                     pki::ClientIdentity identity, pki::Bytes der) {
    auto folder = stack::WorkingFolder::make();
    if (!folder) co_return std::nullopt;
    auto choice = co_await stack::fetch_endpoint_choice(std::move(identity), (*folder)->path(), std::move(profile));
    // A failed fetch or a choice without a certificate need is no evidence of a change, so it
    // counts as none.
    if (!choice || !choice->need || ua::pki::same_leaf(choice->need->certificate, der)) co_return std::nullopt;
    co_return "GetEndpoints lists another certificate than the trusted one";
}

}  // namespace opc_engine::engine::conn
