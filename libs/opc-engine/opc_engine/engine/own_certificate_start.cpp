#include <opc_engine/engine/engine.hpp>

#include <opc_engine/engine/settings.hpp>
#include <opc_engine/pki/own_certificate.hpp>

namespace opc_engine::engine {

void prepare_own_certificate(StartInputs& inputs) {
    const std::string host = local_host_name();
    auto own = pki::ensure_own_certificate(inputs.pki_root, "urn:" + host + ":halvex", host);
    if (!own) {
        inputs.own_certificate_error = own.error();
        return;
    }
    inputs.application_uri = own->application_uri;
    if (auto parsed = pki::summarize_certificate(own->der)) inputs.own_certificate = std::move(parsed->summary);
}

}  // namespace opc_engine::engine
