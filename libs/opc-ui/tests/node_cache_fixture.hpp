// Node caches built by hand, as the engine files what Browse learnt of a server's nodes.
#pragma once

#include <opc_ui/address_space/node_index.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace opc_ui_test {

inline opc_core::NodeId ns2(std::string name) { return opc_core::NodeId{2, std::move(name)}; }
inline const opc_core::NodeId objects{0, std::uint32_t{85}};
inline const opc_core::NodeId folder_type{0, std::uint32_t{61}};

// One cached node whose browse and display names are `name` (none when empty), children known.
inline opc_engine::engine::shared::NodeInfo cached(opc_core::NodeId id, std::string name, std::uint8_t node_class,
                                                   std::vector<opc_core::NodeId> children = {},
                                                   std::optional<opc_core::NodeId> type = std::nullopt) {
    opc_engine::engine::shared::NodeInfo n;
    n.node = std::move(id);
    if (!name.empty()) {
        n.browse_name = opc_core::QualifiedName{n.node.namespace_index, name};
        n.display_name.text = name;
    }
    n.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    n.type_definition = std::move(type);
    n.children = std::move(children);
    n.children_loaded = true;
    return n;
}

inline void add(opc_ui::address_space::NodeCache& cache, opc_engine::engine::shared::NodeInfo node) {
    auto id = node.node;
    cache.insert_or_assign(std::move(id), std::move(node));
}

}  // namespace opc_ui_test
