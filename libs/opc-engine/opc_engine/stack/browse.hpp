// Browsing one node: Browse, then BrowseNext while the server hands out continuation points,
// within limits that bound the work a misbehaving server can cause.
#pragma once

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/stack/values.hpp>

#include <ua/client/session.hpp>
#include <ua/wire/services.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <vector>

namespace opc_engine::stack {

inline constexpr std::uint32_t references_per_page = 1'000;

struct BrowseLimits {
    std::uint32_t pages = 10'000;         // BrowseNext requests
    std::size_t references = 1'000'000;  // tested before each BrowseNext
};

inline const opc_core::NodeId hierarchical_references{0, std::uint32_t{33}};
inline const opc_core::NodeId all_references{0, std::uint32_t{31}};

// Every reference of `node` in the server's order. A BrowseNext answer without a result fails
// ("BrowseNext returned no result"): a list cut short must not pass for the whole one. At a limit
// the open continuation point is given back before the browse fails.
asio::awaitable<Adapted<std::vector<ua::wire::ReferenceDescription>>> browse_all(
    ua::client::Session& session, opc_core::NodeId node, ua::wire::BrowseDirection direction,
    opc_core::NodeId reference_type, BrowseLimits limits = {});

// The target of a reference as a NodeInfo that knows nothing of its own children.
engine::shared::NodeInfo node_info_of(const ua::wire::ReferenceDescription& reference);

// The forward hierarchical children of `node`.
asio::awaitable<Adapted<std::vector<engine::shared::NodeInfo>>> browse_children(ua::client::Session& session,
                                                                                 opc_core::NodeId node);

}  // namespace opc_engine::stack
