// The ids of the OPC UA side: connections, requests, subscriptions and monitored items. Each is a
// type of its own so that one cannot be passed for another; the handle allocates them.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace opc_engine {

struct ConnId {
    std::uint32_t value = 0;
    friend auto operator<=>(const ConnId&, const ConnId&) = default;
};

struct RequestId {
    std::uint64_t value = 0;
    friend auto operator<=>(const RequestId&, const RequestId&) = default;
};

struct SubId {
    std::uint32_t value = 0;
    friend auto operator<=>(const SubId&, const SubId&) = default;
};

struct ItemHandle {
    std::uint32_t value = 0;
    friend auto operator<=>(const ItemHandle&, const ItemHandle&) = default;
};

// The forms messages show: "conn-7", "sub-2", "item-9".
inline std::string text(ConnId id) { return "conn-" + std::to_string(id.value); }
inline std::string text(SubId id) { return "sub-" + std::to_string(id.value); }
inline std::string text(ItemHandle id) { return "item-" + std::to_string(id.value); }

}  // namespace opc_engine

template <>
struct std::hash<opc_engine::ConnId> {
    std::size_t operator()(opc_engine::ConnId id) const noexcept { return std::hash<std::uint32_t>{}(id.value); }
};
template <>
struct std::hash<opc_engine::RequestId> {
    std::size_t operator()(opc_engine::RequestId id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};
template <>
struct std::hash<opc_engine::SubId> {
    std::size_t operator()(opc_engine::SubId id) const noexcept { return std::hash<std::uint32_t>{}(id.value); }
};
template <>
struct std::hash<opc_engine::ItemHandle> {
    std::size_t operator()(opc_engine::ItemHandle id) const noexcept { return std::hash<std::uint32_t>{}(id.value); }
};
