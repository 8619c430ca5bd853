/*
 * Compares a connection's stamps with the stored ones and, when they differ, builds its index at
 * once or on a worker. `index_nodes` starts the work; a later `take_node_indexes` collects what
 * the workers sent over their channels. Both store results through `put_in`, so places, index and
 * stamps change together. A worker has its own copies and does not touch the live cache.
 */
#include <opc_ui/address_space/node_indexer.hpp>

#include <memory>
#include <utility>

namespace opc_ui::address_space {
namespace {

namespace shared = opc_engine::engine::shared;

// The generation counter is shared by all connections of the cache: at 7, the next index put in
// gets 8, whichever connection it is for. The old index is replaced, not altered, so whoever still
// shares it can go on reading it.
void put_in(live::LiveCache& cache, opc_engine::ConnId conn, BuiltIndex built, const std::array<std::uint64_t, 3>& stamps) {
    cache.index_stamps[conn] = stamps;
    cache.node_places[conn] = std::move(built.places);
    cache.node_indexes[conn] =
        std::make_shared<const NodeIndex>(NodeIndex{std::move(built.nodes), cache.index_generation + 1});
    ++cache.index_generation;
}

}  // namespace

std::array<std::uint64_t, 3> index_stamps_of(const live::LiveEntry& entry, const shared::ConnRecord& record) {
    return {record.node_info.changes, record.node_info.nodes.size(), entry.metadata_version};
}

void index_nodes(live::LiveCache& cache, const live::LiveEntry& entry, const shared::ConnRecord& record,
                 const std::function<void()>& wake) {
    const auto stamps = index_stamps_of(entry, record);
    if (const auto stored = cache.index_stamps.find(record.conn);
        stored != cache.index_stamps.end() && stored->second == stamps)
        return;
    if (cache.index_builds.contains(record.conn)) return;  // its answer brings the next look
    if (record.node_info.nodes.size() < cache.inline_index_nodes) {
        put_in(cache, record.conn, build_index(record.node_info.nodes, entry.type_names), stamps);
        return;
    }
    auto [sender, receiver] = hvx_core::channel<BuiltIndex>();
    // The answer is sent before the wake, so it is already waiting when the woken side looks.
    auto body = [sender = std::move(sender), nodes = record.node_info.nodes, types = entry.type_names, wake] {
        sender.send(build_index(nodes, types));
        if (wake) wake();
    };
    const hvx_core::Status started = cache.index_spawn ? cache.index_spawn("opc-node-index", std::move(body))
                                                       : hvx_core::spawn_detached("opc-node-index", std::move(body));
    if (!started) {
        cache.index_stamps[record.conn] = stamps;  // tried once for this cache
        return;
    }
    // The stamps are those of the copied nodes. If the node cache moves during the build, they no
    // longer match once put in, and the next `index_nodes` builds again.
    cache.index_builds.emplace(record.conn, live::IndexWork{std::move(receiver), stamps});
}

bool take_node_indexes(live::LiveCache& cache) {
    bool put = false;
    for (auto at = cache.index_builds.begin(); at != cache.index_builds.end();) {
        auto answer = at->second.reply.try_recv();
        if (answer.status == hvx_core::RecvStatus::Empty) {
            ++at;
            continue;
        }
        if (answer) {
            put_in(cache, at->first, std::move(*answer.value), at->second.stamps);
            put = true;
        }
        // A worker that ended without an answer leaves the stored stamps as they were, so the next
        // `index_nodes` can start over.
        at = cache.index_builds.erase(at);
    }
    return put;
}

}  // namespace opc_ui::address_space
