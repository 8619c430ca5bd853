// Renewing the own certificate on request: the old pair is archived and a new one made on the
// pool for long jobs; the shared state then shows the new certificate.
#pragma once

#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/pki/own_certificate.hpp>

#include <asio/awaitable.hpp>

#include <memory>

namespace opc_engine::engine {

// The file and key work: folders, the URI of a usable certificate (else the default one),
// archive, create.
hvx_core::Result<pki::OwnCertificate> renewal_job(const EngineSettings& settings);

// A task of the engine's runtime; failures become an error-queue entry "the own certificate was
// not renewed: {}" and leave the shared state's certificate as it was.
asio::awaitable<void> renew_own_certificate(std::shared_ptr<shared::Shared> shared,
                                            std::shared_ptr<EngineSettings> settings);

}  // namespace opc_engine::engine
