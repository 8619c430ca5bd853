/*
 * Produces the certificate rows from two sources: broker certificates come from live session
 * state, client certificates from files on disk through the caller's cache. Both kinds end in
 * row_of, which takes the title, validity text and colour the same way.
 */
#include <mqtt_ui/proto/certificates.hpp>

#include <mqtt_ui/plugin/session_config.hpp>

#include <fmt/format.h>

#include <fstream>
#include <system_error>

namespace mqtt_ui::proto {
namespace {

// A certificate chain is a few kilobytes; a path that names something far bigger (or a device that
// never ends) is not read on the UI thread.
constexpr std::size_t max_certificate_file = 1 << 20;

// Gives the whole file or nothing. Any failure returns an empty vector, which is also what an
// empty file gives.
std::vector<std::uint8_t> read_small_file(const std::filesystem::path& path) {
    std::error_code ec;
    // Checked before the file is opened, since opening a pipe or reading a device could block.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > max_certificate_file) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A file that shrank after its size was taken is refused rather than returned with zeros at
    // its end.
    if (in.gcount() != std::streamsize(size)) return {};
    return bytes;
}

CertRow row_of(const store::Profile& p, const mqtt_engine::CertSummary& cert, std::int64_t now_ms, bool client) {
    return CertRow{p.id, views::common_name(cert.subject), validity_text(cert.not_after_ms, now_ms, client), views::parse_hex_color(p.color), client};
}

}  // namespace

// The reference points into the map and stays valid until that entry is erased; adding other
// entries does not move it.
const std::vector<mqtt_engine::CertSummary>& cert_cache_lookup(CertCache& cache, const store::Profile& profile) {
    // An empty list counts as found, so a file that failed to read is not tried again until its
    // entry is erased.
    if (const auto found = cache.find(profile.id); found != cache.end()) return found->second;
    std::vector<mqtt_engine::CertSummary> certs;
    if (const auto* identity = std::get_if<store::Certificate>(&profile.identity)) {
        certs = mqtt_engine::read_pem_certificates(read_small_file(plugin::expand_home(identity->cert)));
        if (certs.size() > 1) certs.resize(1);
    }
    return cache.emplace(profile.id, std::move(certs)).first->second;
}

std::int64_t certificate_days_left(std::int64_t not_after_ms, std::int64_t now_ms) {
    constexpr std::int64_t day_ms = 86'400'000;
    const std::int64_t left = not_after_ms - now_ms;
    // Division truncates towards zero, so only a positive remainder needs the extra day. 36 hours
    // ahead is 1 + 1 = 2 days; 36 hours past is -1.
    return left / day_ms + (left % day_ms > 0 ? 1 : 0);
}

std::string validity_text(std::int64_t not_after_ms, std::int64_t now_ms, bool client) {
    const std::int64_t days = certificate_days_left(not_after_ms, now_ms);
    const char* prefix = client ? "client \u00b7 " : "";
    // Exactly 29 days shows "29 days left"; one millisecond more rounds up to 30 and shows the
    // date.
    if (days > 29) return fmt::format("{}to {}", prefix, views::format_date_ms(not_after_ms));
    return fmt::format("{}{} days left", prefix, days);
}

std::vector<CertRow> broker_cert_rows(std::span<const store::Profile> profiles, const mqtt_engine::shared::State& state,
                                      std::int64_t now_ms) {
    std::vector<CertRow> rows;
    for (const store::Profile& p : profiles) {
        const auto* conn = state.find(p.id);
        if (!conn || !conn->tls_info || conn->tls_info->certificates.empty()) continue;
        rows.push_back(row_of(p, conn->tls_info->certificates.front(), now_ms, false));
    }
    return rows;
}

std::vector<CertRow> client_cert_rows(std::span<const store::Profile> profiles, CertCache& cache, std::int64_t now_ms) {
    std::vector<CertRow> rows;
    for (const store::Profile& p : profiles)
        for (const auto& cert : cert_cache_lookup(cache, p)) rows.push_back(row_of(p, cert, now_ms, true));
    return rows;
}

}  // namespace mqtt_ui::proto
