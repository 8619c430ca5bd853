/*
 * Builds the engine's inputs from the PKI folder and this machine's names, then starts the engine
 * and, once that runs, the bench. Failures handled here travel as data: a certificate problem is
 * stored in the inputs, a failed thread start in start_error, and the caller still gets a result
 * to work with.
 */
#include <opc_ui/plugin/start_up.hpp>

#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/pki/own_certificate.hpp>

#include <fmt/format.h>

#include <exception>

namespace opc_ui::plugin {

namespace engine = opc_engine::engine;
namespace sim = opc_engine::sim;

engine::StartInputs engine_inputs(const trust::PkiFolder& pki, const simulator::NodeName& node, std::function<void()> wake) {
    engine::StartInputs inputs;
    inputs.repaint = std::move(wake);
    inputs.pki_root = pki.root;
    inputs.pki_temporary = pki.temporary;
    // The certificate is settled here, with this machine's names; the engine only reports it.
    inputs.prepare_certificate = false;
    // A folder that already reports an error is not asked for a certificate; the inputs go back
    // carrying that error instead.
    if (pki.error) {
        inputs.own_certificate_error = *pki.error;
        return inputs;
    }
    auto own = opc_engine::pki::ensure_own_certificate(pki.root, simulator::application_urn(node), simulator::certificate_host(node));
    if (!own) {
        inputs.own_certificate_error = own.error();
        return inputs;
    }
    inputs.application_uri = own->application_uri;
    if (auto parsed = opc_engine::pki::summarize_certificate(own->der)) inputs.own_certificate = std::move(parsed->summary);
    return inputs;
}

Started start_threads(engine::StartInputs inputs, std::uint16_t bench_port, std::function<void()> wake,
                      const Starters& starters) {
    Started started;
    auto handle = starters.engine(std::move(inputs));
    if (!handle) {
        started.start_error = fmt::format("The engine did not start: {}", handle.error());
        return started;
    }
    started.engine.emplace(std::move(*handle));
    auto [status_tx, status_rx] = hvx_core::channel<sim::BenchStatus>();
    try {
        started.bench = starters.bench(sim::bench_config(bench_port), std::move(status_tx), std::move(wake));
        // Reached only once the bench has been made: after a throw both bench and bench_status
        // stay empty, while the engine started above keeps running.
        started.bench_status.emplace(std::move(status_rx));
    } catch (const std::exception& e) {
        started.start_error = fmt::format("The bench simulator did not start: the simulator's thread did not start: {}",
                                          e.what());
    }
    return started;
}

std::string_view Bench::user_name() const {
    // The view points into the login held by setup, so it must not outlive that setup.
    return setup ? std::string_view(setup->login.user_name) : std::string_view{};
}

}  // namespace opc_ui::plugin
