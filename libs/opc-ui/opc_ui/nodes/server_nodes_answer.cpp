/*
 * Ends the outstanding Server nodes read once its result is stored, turning a failure or an answer
 * of another kind into ServerNodesFailed; until then the cache is left untouched.
 */
#include <opc_ui/nodes/node_cache.hpp>

namespace opc_ui::nodes {

namespace shared = opc_engine::engine::shared;

bool take_server_nodes_answer(ServerInfoCache& cache, const PassInputs& inputs) {
    if (!cache.server_nodes_request) return false;
    // Copies, not references: both are still needed after the reset below destroys the stored
    // pair.
    const auto [request, sent] = *cache.server_nodes_request;
    const auto found = inputs.state.results.find(request);
    if (found == inputs.state.results.end()) return false;
    cache.server_nodes_request.reset();
    inputs.answered.push_back(request);
    const shared::ResultEntry& answer = found->second;
    if (const auto* failed = std::get_if<shared::Failed>(&answer.outcome))
        cache.server_nodes = server::ServerNodesFailed{failed->error.text};
    else if (const auto* values = std::get_if<shared::Values>(&answer.outcome))
        cache.server_nodes = server::server_nodes_facts(values->values, {sent, answer.stored_at, answer.stored_wall});
    else
        cache.server_nodes = server::ServerNodesFailed{"unexpected answer"};
    return true;
}

}  // namespace opc_ui::nodes
