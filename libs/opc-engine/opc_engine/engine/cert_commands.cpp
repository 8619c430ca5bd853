#include <opc_engine/engine/cert_commands.hpp>

#include <opc_engine/pki/cert_store.hpp>

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <system_error>

namespace opc_engine::engine {

std::string normalize_thumbprint(std::string_view thumbprint) {
    std::string out;
    for (char c : thumbprint) {
        if (c == ':') continue;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

void persist_test_trust(EngineSettings& settings, shared::Shared& shared, std::string_view thumbprint) {
    const std::string key = normalize_thumbprint(thumbprint);
    std::optional<pki::Bytes> der;
    {
        std::lock_guard lock(settings.test_trusted_mutex);
        if (auto found = settings.test_trusted.find(key); found != settings.test_trusted.end()) {
            der = std::move(found->second);
            settings.test_trusted.erase(found);
        }
    }
    if (!der) {
        shared.put_error(std::nullopt, fmt::format("no certificate with thumbprint {} was trusted during a test", thumbprint));
        return;
    }
    auto parsed = pki::summarize_certificate(*der);
    auto saved = parsed ? pki::save_trusted(settings.pki_root, *parsed) : hvx_core::Status(hvx_core::fail(parsed.error()));
    if (!saved)
        shared.put_error(std::nullopt, fmt::format("the certificate was not saved to the trusted folder: {}", saved.error()));
}

void forget_rejected(const EngineSettings& settings, shared::Shared& shared, std::string_view thumbprint) {
    const std::string wanted = normalize_thumbprint(thumbprint);
    std::size_t deleted = 0;
    for (const auto& file : pki::certificate_files(settings.pki_root / "rejected" / "certs")) {
        if (pki::thumbprint_sha1(file.der) != wanted) continue;
        std::error_code ec;
        if (std::filesystem::remove(file.path, ec)) ++deleted;
    }
    if (deleted == 0) shared.put_error(std::nullopt, fmt::format("no rejected certificate with thumbprint {}", thumbprint));
}

}  // namespace opc_engine::engine
