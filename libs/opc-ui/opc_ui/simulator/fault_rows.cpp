/*
 * Decodes the bench record's fault bits and turns them, the restart flag and a restart count into
 * short display texts; nothing here keeps state.
 */
#include <opc_ui/simulator/fault_rows.hpp>

#include <fmt/format.h>

#include <bit>

namespace opc_ui::simulator {

// The range test runs before the shift, so a large kind never reaches it; with faults 0b101, kinds
// 0 and 2 are on.
bool fault_on(const live::BenchSnapshot& bench, std::size_t kind) { return kind < 7 && ((bench.faults >> kind) & 1u) != 0; }

int faults_on(const live::BenchSnapshot& bench) { return std::popcount(static_cast<unsigned>(bench.faults & 0x7fu)); }

std::string fault_summary(const live::BenchSnapshot& bench) {
    if (bench.restarting) return "restarting the server";
    const int n = faults_on(bench);
    if (n == 0) return "no faults";
    return fmt::format("{} fault{} on", n, n == 1 ? "" : "s");
}

std::string restart_foot(std::uint32_t restarts) {
    if (restarts == 0) return "Values and messages change at once; the rest restart the server";
    return fmt::format("The server restarted {} time{} for a switch", restarts, restarts == 1 ? "" : "s");
}

}  // namespace opc_ui::simulator
