// The numeric node id, in namespace 0, of the standard's ConditionType.
#pragma once

#include <cstdint>

namespace opc_engine::engine::alarms {

inline constexpr std::uint32_t condition_type = 2782;

}  // namespace opc_engine::engine::alarms
