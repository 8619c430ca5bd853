// A bench simulator from its configuration: the front listener on a loopback address (the port
// clients dial), the PKI folder, the shared records, and three tasks on the current runtime: the
// fault front-end, the supervisor (which starts the OPC UA server for the first client) and, on the
// other loopback family, a forwarder. `stop_simulator` ends it all.
#pragma once

#include <opc_engine/sim/sim_config.hpp>
#include <opc_engine/sim/sim_handle.hpp>

#include <hvx_core/result.hpp>

#include <asio/awaitable.hpp>

namespace opc_engine::sim {

// Returns once the listener is bound and the tasks run; the error is the text for the user.
// Nothing is left running on failure.
asio::awaitable<hvx_core::Result<SimHandle>> start_simulator(SimConfig config, ServerHooks hooks = {});

// Asks the supervisor to stop the server and waits for it, then ends the front-end and the
// forwarders, and lets the handle go (a temporary PKI folder with it).
asio::awaitable<void> stop_simulator(SimHandle handle);

}  // namespace opc_engine::sim
