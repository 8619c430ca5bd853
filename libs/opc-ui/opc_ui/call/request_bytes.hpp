// The bytes the call view previews: one CallMethodRequest as the Call service's MethodsToCall array
// of length 1 carries it, so the user sees what would go on the wire before calling.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace opc_ui::call {

// 01 00 00 00, then the binary CallMethodRequest of the object, the method and the inputs (each
// wrapped in a Variant); the four bytes alone when the request cannot be encoded.
std::vector<std::uint8_t> request_bytes(const opc_core::NodeId& object, const opc_core::NodeId& method,
                                        std::span<const opc_core::Value> inputs);

}  // namespace opc_ui::call
