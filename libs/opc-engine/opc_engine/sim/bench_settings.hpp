// The bench simulator's start settings from the environment: the faults switched on at start
// (OPC_UI_SIM_FAULTS, a comma list of fault identifiers) and the endpoints it offers
// (OPC_UI_SIM_ENDPOINTS). Both are read again for every start attempt; neither fails nor logs:
// what they do not recognise they leave out.
#pragma once

#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <optional>
#include <string_view>

namespace opc_engine::sim {

inline constexpr const char* faults_variable = "OPC_UI_SIM_FAULTS";
inline constexpr const char* endpoints_variable = "OPC_UI_SIM_ENDPOINTS";

// The faults a value names: pieces between commas, trimmed of Unicode white space, matched
// exactly against the fault identifiers; others are ignored. None (unset) or text that is not
// UTF-8: no faults.
FaultSet faults_from_text(std::optional<std::string_view> value);

FaultSet faults_from_env();
EndpointSet endpoints_from_env();

}  // namespace opc_engine::sim
