/*
 * Chooses where the PKI folder lies and keeps the rows shown from it up to date. A frame calls
 * certificate_rows_step, which collects a finished read, compares the connections' current marks
 * with those of the last read and, when they differ, has folder_rows run on a job thread. The
 * thread works on its own copies of the root and the thumbprints, while CertificateRowsState is
 * touched only by the step, on the caller's side.
 */
#include <opc_ui/trust/pki_folder.hpp>

#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/trust/review.hpp>

#include <opc_engine/pki/cert_store.hpp>
#include <opc_engine/pki/cert_summary.hpp>

#include <hvx_core/job_reply.hpp>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace opc_ui::trust {
namespace {

// Atomic, so calls from different threads still draw different numbers.
std::atomic<std::uint64_t> temporary_sequence{0};

}  // namespace

PkiFolder pki_folder(const std::optional<std::filesystem::path>& base, const std::filesystem::path& temporary) {
    // With a base folder the path is only composed: nothing is created or checked here, and no
    // sequence number is used up.
    if (base) return PkiFolder{*base / "pki", false, std::nullopt};
    const std::uint64_t sequence = temporary_sequence.fetch_add(1);
    const std::filesystem::path named =
        temporary / fmt::format("{}{}-{}", temporary_pki_prefix, static_cast<long>(::getpid()), sequence);
    // mkdtemp overwrites the six X in place, so it needs this writable string, and the result must
    // be built from it afterwards. With process id 4242 and the first call, the name handed over
    // ends in "opc-tessel-pki-4242-0-XXXXXX".
    std::string pattern = named.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        // Not temporary: nothing of ours lies there, so the engine must not remove it at its end.
        return PkiFolder{named, false,
                         fmt::format("cannot create the PKI folders under {}: {}", named.string(), std::strerror(errno))};
    }
    return PkiFolder{std::filesystem::path(pattern), true, std::nullopt};
}
namespace {

using live::CertSection;

// Returns the first match. As the presented list follows live-entry order, a certificate shared by
// two connections is tied to the one listed earlier.
std::optional<std::string> connection_of(const std::string& sha1, std::span<const PresentedCertificate> presented) {
    const auto found = std::find_if(presented.begin(), presented.end(),
                                    [&](const PresentedCertificate& p) { return p.sha1 == sha1; });
    if (found == presented.end()) return std::nullopt;
    return found->connection;
}

}  // namespace

std::vector<live::CertRow> folder_rows(const std::filesystem::path& root,
                                       std::span<const PresentedCertificate> presented) {
    // The order of this table is the order of the rows: each folder's rows are appended before the
    // next folder is opened.
    constexpr std::array<std::pair<std::string_view, CertSection>, 3> folders{{
        {"rejected", CertSection::Rejected},
        {"trusted", CertSection::TrustedServers},
        {"issuers", CertSection::Issuers},
    }};
    std::vector<live::CertRow> out;
    for (const auto& [folder, section] : folders) {
        for (const opc_engine::pki::CertificateFile& file : opc_engine::pki::certificate_files(root / folder / "certs")) {
            const auto parsed = opc_engine::pki::summarize_certificate(file.der);
            if (!parsed) continue;
            const opc_engine::pki::CertSummary& summary = parsed->summary;
            live::CertRow row;
            row.title = trust::cert_summary(summary).subject;
            row.detail = live::certificate_detail(summary);
            // Issuers are no server's own certificate.
            if (section != CertSection::Issuers) row.connection = connection_of(summary.sha1, presented);
            row.attention = section == CertSection::Rejected;
            row.section = section;
            out.push_back(std::move(row));
        }
    }
    return out;
}
namespace {

namespace shared = opc_engine::engine::shared;

// The review is tested first and returns, so a connection that also has a rejection failure counts
// as awaiting review. The strings are copied, which lets the mark outlive the engine record.
TrustMark mark_of(const std::string& id, const shared::ConnRecord& record) {
    TrustMark mark{id, TrustPhase::NothingToDecide, {}};
    if (record.certificate_review) {
        mark.phase = TrustPhase::AwaitingReview;
        mark.sha1 = record.certificate_review->summary.sha1;
        return mark;
    }
    // Set even when there is nothing to decide: it ties a trusted certificate's row to its
    // connection, and a server that presents a different certificate changes the mark and so
    // causes a new read.
    if (record.server_certificate) mark.sha1 = record.server_certificate->sha1;
    const auto failure = live::connection_failure(record);
    if (failure && failure->kind == live::FailureKind::Rejected) mark.phase = TrustPhase::Rejected;
    return mark;
}

// Connections without a thumbprint yet are dropped here but stay in the marks, so the first
// certificate they present still counts as a change.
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
    // The job owns both values, since it may still be running after the caller's frame has
    // returned.
    return job::spawn<CertificateRows>(start, std::move(wake), [root = std::move(root), presented = std::move(presented)] {
        return folder_rows(root, presented);
    }, certificate_rows_thread);
}

std::vector<TrustMark> trust_marks(const live::EngineView& live) {
    std::vector<TrustMark> marks;
    if (!live.shared) return marks;
    // The record pointers are used only inside this callback; what leaves it is copies. A live
    // entry without an engine record gets no mark.
    live.shared->read([&](const shared::State& s) {
        for (const live::LiveEntry& entry : live.live_entries)
            if (const shared::ConnRecord* record = s.connection(entry.conn)) marks.push_back(mark_of(entry.id, *record));
    });
    return marks;
}

bool certificate_rows_step(CertificateRowsState& state, const live::EngineView& live, std::uint64_t stamp,
                           const job::ThreadStarter& start, const std::function<void()>& wake) {
    // Done before the early returns, so a finished read is delivered even in a frame whose stamp
    // did not move.
    const bool arrived = take_rows(state);
    // Neither an empty root nor a pending read records the stamp. If a read started at stamp 7 is
    // still running when the stamp becomes 8, looked_at stays 7, and the marks are compared once
    // the read is over.
    if (state.root.empty() || state.pending || state.looked_at == stamp) return arrived;
    std::vector<TrustMark> marks = trust_marks(live);
    state.looked_at = stamp;
    // An unset read_for equals no vector, not even an empty one, so the first pass starts a read
    // even without connections.
    if (state.read_for == marks) return arrived;
    state.pending = trust::read_certificate_rows(start, wake, state.root, presented_by(marks));
    // Must follow the call above, which still reads the marks.
    state.read_for = std::move(marks);
    return arrived;
}

}  // namespace opc_ui::trust
