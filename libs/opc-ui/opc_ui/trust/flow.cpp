// The certificate review: the trust dialog on a server certificate that waits for a decision, or,
// for a certificate the user rejected earlier, the rejection forgotten and the connection tried
// again so that the certificate is offered anew. The prompt opens by itself on a certificate the
// engine holds for the user's decision, once per (connection, certificate) in a run, and is drawn
// above the slot dialog.
#include <opc_ui/trust/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/live/connect.hpp>

#include <tessel_ui/icons.hpp>

namespace opc_ui::trust {

namespace {

namespace icons = tessel_ui::icons;
namespace shared = opc_engine::engine::shared;

// What the engine's record says about the connection's server certificate, copied under the lock.
struct CertificateState {
    std::string name;
    std::string url;
    std::optional<CertificateReview> waiting;
    std::optional<std::string> rejected;  // the SHA-1 thumbprint of a certificate rejected earlier
};

CertificateState certificate_state(const shared::ConnRecord& record) {
    CertificateState state{record.name, record.endpoint_url, certificate_checks(record), {}};
    if (state.waiting) return state;
    const auto failure = live::connection_failure(record);
    if (failure && failure->kind == live::FailureKind::Rejected && record.server_certificate &&
        !record.server_certificate->sha1.empty())
        state.rejected = record.server_certificate->sha1;
    return state;
}

}  // namespace

void Flow::review(const std::string& id) {
    const live::LiveEntry* entry = parts_.live.entry(id);
    std::optional<CertificateState> found;
    if (entry && parts_.live.engine && parts_.live.shared) {
        const opc_engine::ConnId conn = entry->conn;
        found = parts_.live.shared->read([&](const shared::State& s) -> std::optional<CertificateState> {
            const shared::ConnRecord* record = s.connection(conn);
            return record ? std::optional(certificate_state(*record)) : std::nullopt;
        });
    }
    if (found && found->waiting) {
        const opc_engine::ConnId conn = entry->conn;
        offered_.emplace(conn, found->waiting->summary.sha1);
        prompt_ = review_state(parts_.live, conn, std::move(found->name), std::move(found->url),
                               std::move(*found->waiting));
        return;
    }
    if (found && found->rejected) {
        // Offered again when the server presents it on the next attempt.
        offered_.erase({entry->conn, *found->rejected});
        parts_.live.engine->send(opc_engine::engine::ForgetRejected{std::move(*found->rejected)});
        if (const auto done = parts_.connect(id); !done)
            action::toast(parts_.app_requests, "Could not connect", done.error(), icons::x_circle);
        return;
    }
    action::toast(parts_.app_requests, "Nothing to review", "The server has no certificate waiting for a decision.",
                  icons::info);
}

void Flow::open_waiting() {
    if (prompt_) return;
    prompt_ = next_prompt(parts_.live, offered_);
}

void Flow::show(tessel_ui::Context& ctx, std::vector<action::UiAction>& decided) {
    if (!prompt_) return;
    TrustPrompt shown = std::move(*prompt_);
    prompt_.reset();
    if (show_trust_dialog(shown, ctx, {parts_.live, parts_.app_requests, decided})) prompt_ = std::move(shown);
}

void Flow::rows_step() {
    certificate_rows_step(rows_, parts_.live, parts_.snapshot.stamp, parts_.spawn, parts_.wake.callback);
}

std::vector<live::CertRow> Flow::section_rows() const {
    // Our own certificate comes with the snapshot; the folders' rows from their last read.
    std::vector<live::CertRow> rows = parts_.snapshot.certificates;
    rows.insert(rows.end(), rows_.rows.begin(), rows_.rows.end());
    return rows;
}

}  // namespace opc_ui::trust
