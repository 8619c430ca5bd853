// The own certificate as the engine starts with it: published into the settings and the shared
// state, either before the engine's thread starts or, when the key is still to be made, by the
// engine itself before it handles its first command.
#pragma once

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>

#include <asio/awaitable.hpp>

#include <memory>

namespace opc_engine::engine {

// The certificate's URI becomes the application URI in use, its summary the shared state's own
// certificate; an error is logged and queued as the engine's first error.
void publish_own_certificate(shared::Shared& shared, EngineSettings& settings, StartInputs& inputs);

// Runs `job` on a long-job thread ("opc-long-job") and publishes its outcome; a job that throws
// publishes its text as the error. Cancelled with the engine, it publishes nothing.
asio::awaitable<void> settle_own_certificate(std::shared_ptr<shared::Shared> shared,
                                             std::shared_ptr<EngineSettings> settings, OwnCertificateJob job);

}  // namespace opc_engine::engine
