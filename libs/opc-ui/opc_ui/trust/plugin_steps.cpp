// The plug-in's trust steps. The certificate review: the trust dialog on a server certificate that
// waits for a decision, or, for a certificate the user rejected earlier, the rejection forgotten and
// the connection tried again so that the certificate is offered anew. The prompt opens by itself on
// a certificate the engine holds for the user's decision, once per (connection, certificate) in a
// run, and is drawn above the slot dialog. The OPC UA part of the application's Certificates page:
// our own certificate from the current snapshot and the PKI folder's rows from their last read, and
// what the user asked of them performed within the same frame, as the other pages do.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>
#include <opc_ui/live/failure.hpp>
#include <opc_ui/trust/dialog.hpp>
#include <opc_ui/trust/section.hpp>

#include <tessel_ui/icons.hpp>

namespace opc_ui {

namespace {

namespace icons = tessel_ui::icons;
namespace shared = opc_engine::engine::shared;
using trust::CertificateReview;

// What the engine's record says about the connection's server certificate, copied under the lock.
struct CertificateState {
    std::string name;
    std::string url;
    std::optional<CertificateReview> waiting;
    std::optional<std::string> rejected;  // the SHA-1 thumbprint of a certificate rejected earlier
};

CertificateState certificate_state(const shared::ConnRecord& record) {
    CertificateState state{record.name, record.endpoint_url, trust::certificate_checks(record), {}};
    if (state.waiting) return state;
    const auto failure = live::connection_failure(record);
    if (failure && failure->kind == live::FailureKind::Rejected && record.server_certificate &&
        !record.server_certificate->sha1.empty())
        state.rejected = record.server_certificate->sha1;
    return state;
}

}  // namespace

void OpcPlugin::review_certificate(const std::string& id) {
    const live::LiveEntry* entry = live_.entry(id);
    std::optional<CertificateState> found;
    if (entry && live_.engine && live_.shared) {
        const opc_engine::ConnId conn = entry->conn;
        found = live_.shared->read([&](const shared::State& s) -> std::optional<CertificateState> {
            const shared::ConnRecord* record = s.connection(conn);
            return record ? std::optional(certificate_state(*record)) : std::nullopt;
        });
    }
    if (found && found->waiting) {
        const opc_engine::ConnId conn = entry->conn;
        offered_reviews_.emplace(conn, found->waiting->summary.sha1);
        trust_dialog_ = trust::review_state(live_, conn, std::move(found->name), std::move(found->url),
                                                      std::move(*found->waiting));
        return;
    }
    if (found && found->rejected) {
        // Offered again when the server presents it on the next attempt.
        offered_reviews_.erase({entry->conn, *found->rejected});
        live_.engine->send(opc_engine::engine::ForgetRejected{std::move(*found->rejected)});
        if (const auto done = connect(id); !done)
            action::toast(app_requests_, "Could not connect", done.error(), icons::x_circle);
        return;
    }
    action::toast(app_requests_, "Nothing to review", "The server has no certificate waiting for a decision.",
                  icons::info);
}

void OpcPlugin::open_waiting_trust_prompt() {
    if (trust_dialog_) return;
    trust_dialog_ = trust::next_prompt(live_, offered_reviews_);
}

void OpcPlugin::show_trust_prompt(tessel_ui::Context& ctx, std::vector<UiAction>& decided) {
    trust::TrustPrompt shown = std::move(*trust_dialog_);
    trust_dialog_.reset();
    if (trust::show_trust_dialog(shown, ctx, {live_, app_requests_, decided})) trust_dialog_ = std::move(shown);
}

void OpcPlugin::certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    const live::Snapshot& shown = snapshot_.snapshot;
    // Our own certificate comes with the snapshot; the folders' rows from their last read.
    std::vector<live::CertRow> rows = shown.certificates;
    rows.insert(rows.end(), cert_rows_.rows.begin(), cert_rows_.rows.end());
    for (UiAction& action : trust::certificates_section(ui, rows, shown.connections))
        queue(std::move(action));
    apply();
    flush_requests(ctx);
}

}  // namespace opc_ui
