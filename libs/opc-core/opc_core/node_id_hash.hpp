// A hash of NodeIds for unordered containers: the address space looks a node up on every read.
#pragma once

#include <opc_core/node_id.hpp>

#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <variant>

namespace opc_core {

struct NodeIdHash {
    std::size_t operator()(const NodeId& id) const noexcept {
        const std::size_t identifier = std::visit(
            [](const auto& v) -> std::size_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::uint32_t>) {
                    return std::hash<std::uint32_t>{}(v);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return std::hash<std::string_view>{}(v);
                } else if constexpr (std::is_same_v<T, Guid>) {
                    std::size_t h = std::hash<std::uint32_t>{}(v.data1);
                    h = h * 31 + v.data2;
                    h = h * 31 + v.data3;
                    for (auto b : v.data4) h = h * 31 + b;
                    return h;
                } else {
                    return std::hash<std::string_view>{}(
                        std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
                }
            },
            id.identifier);
        // The namespace and the kind of identifier are mixed in, so ns=2;i=5 and ns=3;i=5 land apart.
        return identifier ^ (std::size_t(id.namespace_index) << 48) ^ (std::size_t(id.identifier.index()) << 62);
    }
};

}  // namespace opc_core
