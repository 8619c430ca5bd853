/*
 * Resolves a profile id to its live entry and uses the entry's engine connection, either to hand
 * out a session or to send one combined read of the server's information nodes. The entry
 * remembers the last such read with its time, which limits how often a new one is sent.
 */
#include <opc_ui/actions/session_lookup.hpp>

#include <array>

namespace opc_ui::action {

// The result borrows the engine handle held by `live`, so it must not be kept beyond it.
hvx_core::Result<Session> session_for(const live::LiveLink& live, std::string_view id) {
    if (!live.engine) return hvx_core::fail("The engine is not running.");
    const live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail("That server has no connection.");
    return Session{&*live.engine, entry->conn};
}

std::vector<opc_core::NodeId> server_info_nodes() {
    // MaxNodesPerBrowse comes before MaxNodesPerMethodCall.
    static constexpr std::array<std::uint32_t, 25> ids{
        2259, 2258,  2257,  2267,  2255,  2254,  2261,  2262,  2263, 2264, 2265, 2272, 2294,
        11705, 11707, 11710, 11709, 11714, 12165, 2277, 2278, 2279, 2281, 2285, 2288,
    };
    std::vector<opc_core::NodeId> nodes;
    nodes.reserve(ids.size());
    // Just the numeric identifier is set; the rest of the NodeId keeps its defaults.
    for (std::uint32_t id : ids) nodes.emplace_back().identifier = id;  // namespace 0
    return nodes;
}

void read_server_info(live::LiveLink& live, std::string_view id, bool force) {
    live::LiveEntry* entry = live.entry(id);
    if (!live.engine || !entry) return;
    const auto now = live.clock.steady();
    // This check comes before `force`, so even a forced read waits: at 1:59 after the last one the
    // call returns, at 2:00 it goes on.
    if (entry->server_info_read && now - entry->server_info_read->second < server_info_patience) return;
    const bool held = entry->server_info && entry->server_info->values.has_value();
    if (!force && held) return;
    constexpr std::uint8_t value_attribute = 13;
    const opc_engine::RequestId request = live.engine->read(entry->conn, server_info_nodes(), {value_attribute});
    entry->server_info_read.emplace(request, now);
    // With values already held, the refresh does not mark the entry as awaiting answers.
    if (!held) entry->answers_awaited = true;
}

}  // namespace opc_ui::action
