/*
 * Replaces the own certificate while the engine runs. renewal_job does the blocking file and key
 * work and reports failure as a Result; renew_own_certificate awaits it on a long-job thread,
 * turns exceptions into the same kind of failure, and updates the shared state only after success.
 */
#include <opc_engine/engine/renewal.hpp>

#include <opc_engine/engine/long_jobs.hpp>
#include <opc_engine/pki/pki_dirs.hpp>

#include <ua/pki/own_identity.hpp>

#include <fmt/format.h>

#include <exception>

namespace opc_engine::engine {

hvx_core::Result<pki::OwnCertificate> renewal_job(const EngineSettings& settings) {
    const auto& root = settings.pki_root;
    if (auto made = pki::PkiDirs::create(root); !made)
        return hvx_core::fail(fmt::format("cannot create the PKI folders under {}: {}", root.string(), made.error()));
    (void)ua::pki::finish_staged({pki::own_cert_path(root), pki::own_key_path(root)});
    // The URI must be read before the archive step takes the old pair away; carrying it over keeps
    // the application's identity the same across renewals.
    const auto loaded = pki::load_own_certificate(root);
    const std::string uri = loaded ? loaded->application_uri : settings.default_application_uri;
    pki::archive_own_certificate(root);
    return pki::create_own_certificate(root, uri, settings.host_name);
}

asio::awaitable<void> renew_own_certificate(std::shared_ptr<shared::Shared> shared,
                                            std::shared_ptr<EngineSettings> settings) {
    hvx_core::Result<pki::OwnCertificate> renewed = hvx_core::fail("the renewal did not run");
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    auto job = [settings] { return renewal_job(*settings); };
    try {
        renewed = co_await run_long_job(std::move(job));
    } catch (const std::exception& e) {
        renewed = hvx_core::fail(e.what());
    }
    if (!renewed) {
        shared->put_error(std::nullopt, fmt::format("the own certificate was not renewed: {}", renewed.error()));
        co_return;
    }
    // Parsed before the write so the lock is held only for the move. An unreadable summary clears
    // the shown certificate, since the old one is no longer in use.
    auto summary = pki::summarize_certificate(renewed->der);
    shared->write([&](shared::State& s, std::uint64_t) {
        if (summary) s.own_certificate = std::move(summary->summary);
        else s.own_certificate.reset();
    });
}

}  // namespace opc_engine::engine
