#include <opc_engine/sim/sim_error.hpp>

#include <opc_engine/sim/server_setup.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace opc_engine::sim {

std::string text(const SimError& error) {
    return std::visit(hvx_core::overloaded{
                          [](const sim_error::TruncatedInput& e) {
                              return fmt::format("input ends at byte {}: {} needs {} more bytes", e.offset, e.what, e.missing);
                          },
                          [](const sim_error::SimulatorStart& e) { return start_error(e.message); },
                          [](const sim_error::SimulatorIo& e) { return io_error(e.doing, e.error); },
                          [](const sim_error::EngineStart& e) { return fmt::format("engine could not start: {}", e.error); },
                      },
                      error);
}

}  // namespace opc_engine::sim
