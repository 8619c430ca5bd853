// The failures of the bench simulator's and the engine's start, and how each reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace opc_engine::sim {

namespace sim_error {
// Bytes ran out while `what` was read.
struct TruncatedInput {
    std::string what;
    std::size_t offset = 0;
    std::size_t missing = 0;
};
struct SimulatorStart {
    std::string message;
};
struct SimulatorIo {
    std::string_view doing;  // a fixed text: "creating the PKI directory"
    std::string error;       // the operating system's text
};
struct EngineStart {
    std::string error;  // the operating system's text
};
}  // namespace sim_error

using SimError = std::variant<sim_error::TruncatedInput, sim_error::SimulatorStart, sim_error::SimulatorIo, sim_error::EngineStart>;

// "input ends at byte {}: {} needs {} more bytes", "simulator could not start: {}",
// "simulator I/O error while {}: {}", "engine could not start: {}".
std::string text(const SimError& error);

}  // namespace opc_engine::sim
