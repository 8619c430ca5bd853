// The endpoint discovery of the GetEndpoints command: the server's endpoints as the connection
// dialog lists them, or why they could not be fetched, stored under the command's request id.
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/tasks.hpp>

#include <ua/wire/services.hpp>

#include <asio/awaitable.hpp>

#include <span>
#include <string_view>

namespace opc_engine::stack {

// The reply for `endpoints` fetched from `url`: those of the six policies and a valid mode, the
// first server description, the certificate of the highest security level, the advertised host.
engine::shared::EndpointsReply endpoints_reply(std::string_view url,
                                               std::span<const ua::wire::EndpointDescription> endpoints);

// The task body the dispatch starts for GetEndpoints.
asio::awaitable<void> discover_endpoints(engine::EndpointsStart start);

}  // namespace opc_engine::stack
