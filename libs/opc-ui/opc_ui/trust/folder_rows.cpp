/*
 * Turns the certificate files in three subfolders of a PKI root into display rows. The subfolders
 * are walked in a fixed order, each file is parsed, and its thumbprint is looked up among the
 * certificates that servers presented. Nothing is cached here: every call reads the disk again, so
 * the caller decides when to pay for that.
 */
#include <opc_ui/trust/folder_rows.hpp>

#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/trust/review.hpp>

#include <opc_engine/pki/cert_store.hpp>
#include <opc_engine/pki/cert_summary.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace opc_ui::trust {
namespace {

using live::CertSection;

// The first entry with an equal thumbprint wins, so when two connections presented the same
// certificate its row names only the earlier one. The texts are compared exactly, so both sides
// must spell the thumbprint alike.
std::optional<std::string> connection_of(const std::string& sha1, std::span<const PresentedCertificate> presented) {
    const auto found = std::find_if(presented.begin(), presented.end(),
                                    [&](const PresentedCertificate& p) { return p.sha1 == sha1; });
    if (found == presented.end()) return std::nullopt;
    return found->connection;
}

}  // namespace

std::vector<live::CertRow> folder_rows(const std::filesystem::path& root,
                                       std::span<const PresentedCertificate> presented) {
    constexpr std::array<std::pair<std::string_view, CertSection>, 3> folders{{
        {"rejected", CertSection::Rejected},
        {"trusted", CertSection::TrustedServers},
        {"issuers", CertSection::Issuers},
    }};
    std::vector<live::CertRow> out;
    for (const auto& [folder, section] : folders) {
        for (const opc_engine::pki::CertificateFile& file : opc_engine::pki::certificate_files(root / folder / "certs")) {
            const auto parsed = opc_engine::pki::summarize_certificate(file.der);
            // One unparsable file costs only its own row; the loop goes on with the next.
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

}  // namespace opc_ui::trust
