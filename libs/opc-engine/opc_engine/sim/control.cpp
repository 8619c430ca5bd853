/*
 * The fault set changes before the count rises and the command is sent, so a supervisor acting on
 * that command finds the switch already in the fault state.
 */
#include <opc_engine/sim/control.hpp>

namespace opc_engine::sim {

std::shared_ptr<ServerLink> new_server_link() { return std::make_shared<ServerLink>(); }

bool SimControl::switch_fault(Fault fault, bool enabled, std::int64_t wall_ms) {
    if (!faults.set(fault, enabled, wall_ms)) return false;
    const std::uint64_t sequence = switch_count.fetch_add(1) + 1;
    server_status.modify([](ServerStatus& s) { ++s.revision; });
    commands.send(FaultSwitch{sequence});
    return true;
}

}  // namespace opc_engine::sim
