// The certificate review: the trust dialog on a server certificate that waits for a decision, or,
// for a certificate the user rejected earlier, the rejection forgotten and the connection tried
// again so that the certificate is offered anew.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>
#include <opc_ui/live/failure.hpp>

#include <tessel_ui/icons.hpp>

namespace opc_ui {

namespace {

namespace icons = tessel_ui::icons;
namespace shared = opc_engine::engine::shared;
using live::trust_api::CertificateReview;

// What the engine's record says about the connection's server certificate, copied under the lock.
struct CertificateState {
    std::string name;
    std::string url;
    std::optional<CertificateReview> waiting;
    std::optional<std::string> rejected;  // the SHA-1 thumbprint of a certificate rejected earlier
};

CertificateState certificate_state(const shared::ConnRecord& record) {
    CertificateState state{record.name, record.endpoint_url, live::trust_api::certificate_checks(record), {}};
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
        trust_dialog_ = live::trust_api::review_state(live_, conn, std::move(found->name), std::move(found->url),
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

}  // namespace opc_ui
