/*
 * Carries the outcome of getting the own certificate, good or bad, into the settings and the
 * shared state. Whether the work runs directly in prepare_own_certificate or on a job thread in
 * settle_own_certificate, take_own_certificate sorts the result into StartInputs, and
 * publish_own_certificate then hands that on. A failure travels as text in StartInputs.
 */
#include <opc_engine/engine/own_certificate_start.hpp>

#include <opc_engine/engine/log_target.hpp>
#include <opc_engine/engine/long_jobs.hpp>

#include <hvx_core/log.hpp>

#include <asio/error.hpp>
#include <fmt/format.h>

#include <exception>
#include <system_error>

namespace opc_engine::engine {

void take_own_certificate(StartInputs& inputs, hvx_core::Result<pki::OwnCertificate> own) {
    if (!own) {
        inputs.own_certificate_error = own.error();
        return;
    }
    // The URI is kept even when the DER cannot be summarized; own_certificate then stays as it was
    // and no error is set.
    inputs.application_uri = own->application_uri;
    if (auto parsed = pki::summarize_certificate(own->der)) inputs.own_certificate = std::move(parsed->summary);
}

void prepare_own_certificate(StartInputs& inputs) {
    const std::string host = local_host_name();
    take_own_certificate(inputs, pki::ensure_own_certificate(inputs.pki_root, "urn:" + host + ":halvex", host));
}

void publish_own_certificate(shared::Shared& shared, EngineSettings& settings, StartInputs& inputs) {
    if (inputs.application_uri) settings.application_uri = *inputs.application_uri;
    // The summary is moved out, so a second call with the same inputs would publish an empty
    // shell.
    if (inputs.own_certificate)
        shared.write([&](shared::State& s, std::uint64_t) { s.own_certificate = std::move(inputs.own_certificate); });
    if (inputs.own_certificate_error) {
        HVX_ERROR(log_target, "no own certificate: connections with a security policy will fail",
                  {"error", *inputs.own_certificate_error});
        shared.put_error(std::nullopt, fmt::format("the own certificate is not available: {}", *inputs.own_certificate_error));
    }
}

asio::awaitable<void> settle_own_certificate(std::shared_ptr<shared::Shared> shared,
                                             std::shared_ptr<EngineSettings> settings, OwnCertificateJob job) {
    hvx_core::Result<pki::OwnCertificate> own = hvx_core::fail("the own certificate was not made");
    try {
        own = co_await run_long_job(std::move(job));
    } catch (const std::system_error& e) {
        // Returning here skips the publish below. This handler must stand before the
        // std::exception one, which would also match a system_error and report the cancellation as
        // a failure.
        if (e.code() == asio::error::operation_aborted) co_return;  // the engine is ending
        own = hvx_core::fail(e.what());
    } catch (const std::exception& e) {
        own = hvx_core::fail(e.what());
    }
    StartInputs outcome;
    take_own_certificate(outcome, std::move(own));
    publish_own_certificate(*shared, *settings, outcome);
}

}  // namespace opc_engine::engine
