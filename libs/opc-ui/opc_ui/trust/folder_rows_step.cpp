/*
 * Decides once per frame whether the certificate folders must be read again, and takes in the rows
 * of a finished read. The engine's records are condensed into one mark per connection, and a
 * change in the marks starts a background read whose reply a later frame picks up. The state
 * object passed in carries the pending read, the marks it was started on and the last stamp looked
 * at.
 */
#include <opc_ui/trust/folder_rows_step.hpp>

#include <hvx_core/job_reply.hpp>

#include <opc_ui/live/failure.hpp>

namespace opc_ui::trust {
namespace {

namespace shared = opc_engine::engine::shared;

// Phase 1 is a certificate under review, 2 a rejected one, 0 neither. A review returns early, so
// it outranks a recorded failure and its thumbprint comes from the certificate under review, not
// from server_certificate.
TrustMark mark_of(const std::string& id, const shared::ConnRecord& record) {
    TrustMark mark{id, 0, {}};
    if (record.certificate_review) {
        mark.phase = 1;
        mark.sha1 = record.certificate_review->summary.sha1;
        return mark;
    }
    if (record.server_certificate) mark.sha1 = record.server_certificate->sha1;
    const auto failure = live::connection_failure(record);
    if (failure && failure->kind == live::FailureKind::Rejected) mark.phase = 2;
    return mark;
}

std::vector<trust::PresentedCertificate> presented_by(const std::vector<TrustMark>& marks) {
    std::vector<trust::PresentedCertificate> out;
    for (const TrustMark& mark : marks)
        if (!mark.sha1.empty()) out.push_back({mark.connection, mark.sha1});
    return out;
}

// A read that ended without rows (no thread, or it died) keeps the rows shown.
bool take_rows(CertificateRowsState& state) {
    std::optional<trust::CertificateRows> rows = hvx_core::take_reply(state.pending);
    if (!rows) return false;
    state.rows = std::move(*rows);
    return true;
}

}  // namespace

hvx_core::Receiver<CertificateRows> read_certificate_rows(const job::ThreadStarter& start, std::function<void()> wake,
                                                          std::filesystem::path root,
                                                          std::vector<PresentedCertificate> presented) {
    return job::spawn<CertificateRows>(start, std::move(wake), [root = std::move(root), presented = std::move(presented)] {
        return folder_rows(root, presented);
    }, certificate_rows_thread);
}

std::vector<TrustMark> trust_marks(const live::LiveLink& live) {
    std::vector<TrustMark> marks;
    if (!live.shared) return marks;
    live.shared->read([&](const shared::State& s) {
        for (const live::LiveEntry& entry : live.live_entries)
            if (const shared::ConnRecord* record = s.connection(entry.conn)) marks.push_back(mark_of(entry.id, *record));
    });
    return marks;
}

bool certificate_rows_step(CertificateRowsState& state, const live::LiveLink& live, std::uint64_t stamp,
                           const job::ThreadStarter& start, const std::function<void()>& wake) {
    const bool arrived = take_rows(state);
    // The stamp is not recorded while a read is pending, so a change during that read is still
    // noticed once it ends.
    if (state.root.empty() || state.pending || state.looked_at == stamp) return arrived;
    std::vector<TrustMark> marks = trust_marks(live);
    state.looked_at = stamp;
    if (state.read_for == marks) return arrived;
    state.pending = trust::read_certificate_rows(start, wake, state.root, presented_by(marks));
    // Moved only now because presented_by needed the marks on the line before.
    state.read_for = std::move(marks);
    return arrived;
}

}  // namespace opc_ui::trust
