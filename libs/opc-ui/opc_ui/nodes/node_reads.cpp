/*
 * Puts together the Reads for a node's attributes and for the Server nodes, hands them to a
 * ReadSender and records the returned ids. An attributes read joins the node's pending list, while
 * the Server nodes read has a single slot in the cache. Nothing here waits for an answer.
 */
#include <opc_ui/nodes/node_reads.hpp>

#include <opc_ui/nodes/node_class.hpp>

#include <initializer_list>
#include <utility>

namespace opc_ui::nodes {

ReadSender engine_reads(const opc_engine::engine::EngineHandle& engine, opc_engine::ConnId conn) {
    return [&engine, conn](std::vector<opc_core::NodeId> nodes, std::vector<std::uint8_t> attributes) {
        return engine.read(conn, std::move(nodes), std::move(attributes));
    };
}

// Class 0 gets just the five common ids; class_unknown (255) falls to the default and also asks
// for attribute 8.
std::vector<std::uint8_t> node_attributes(std::uint8_t node_class) {
    std::vector<std::uint8_t> ids{1, 2, 3, 4, 5};
    const auto add = [&](std::initializer_list<std::uint8_t> more) { ids.insert(ids.end(), more); };
    switch (node_class) {
        case class_unspecified: break;
        case class_object: add({12}); break;
        case class_variable: add({13, 14, 15, 16, 17, 18, 19, 20}); break;
        case class_method: add({21, 22}); break;
        case class_variable_type: add({13, 14, 15, 16, 8}); break;
        case class_reference_type: add({8, 9, 10}); break;
        case class_view: add({11, 12}); break;
        default: add({8}); break;  // ObjectType, DataType and any class unknown to us
    }
    return ids;
}

void read_class_attributes(const ReadSender& read, NodeMeta& meta, const opc_core::NodeId& node,
                           std::uint8_t node_class, std::chrono::steady_clock::time_point now) {
    const opc_engine::RequestId request = read({node}, node_attributes(node_class));
    // Appending keeps `pending` oldest first, and NodeMeta::outstanding() reports true while this
    // entry is there.
    meta.pending.push_back({request, NodeRequestKind::Attributes, now, {}});
}

void request_server_nodes(ServerInfoCache& cache, const ReadSender& read, std::chrono::steady_clock::time_point now,
                          bool refresh) {
    if (cache.server_nodes_request && now - cache.server_nodes_request->second < server_nodes_patience) return;
    const bool lost = cache.server_nodes_request.has_value();
    const bool never_read = std::holds_alternative<server::ServerNodesNotRead>(cache.server_nodes);
    // A first read, a refresh or a lost request each suffices to send.
    if (!refresh && !never_read && !lost) return;
    cache.server_nodes_request.emplace(read(server::server_node_ids(), {attribute_value}), now);
    // After a refresh or a lost read the state shown stays as it is.
    if (!never_read) return;
    cache.server_nodes = server::ServerNodesReading{};
    cache.changed = true;
}

}  // namespace opc_ui::nodes
