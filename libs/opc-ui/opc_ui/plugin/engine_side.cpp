/*
 * Finds a started connection by its profile id, then uses the engine id stored with it to read its
 * state from the engine.
 */
#include <opc_ui/plugin/engine_side.hpp>

#include <algorithm>

namespace opc_ui::plugin {

const LiveConnection* EngineSide::find(std::string_view id) const {
    const auto it = std::find_if(connections.begin(), connections.end(), [&](const LiveConnection& c) { return c.id == id; });
    // The pointer leads into the vector, so adding or removing connections can leave it dangling.
    return it == connections.end() ? nullptr : &*it;
}

std::optional<opc_engine::engine::shared::ConnState> EngineSide::engine_state(std::string_view id) const {
    const LiveConnection* entry = find(id);
    if (!engine || !entry) return std::nullopt;
    return engine->shared()->read(
        [&](const opc_engine::engine::shared::State& s) -> std::optional<opc_engine::engine::shared::ConnState> {
            // An engine without a record of this connection gives none, just as an unlisted id
            // does.
            if (const auto* record = s.connection(entry->conn)) return record->state;
            return std::nullopt;
        });
}

}  // namespace opc_ui::plugin
