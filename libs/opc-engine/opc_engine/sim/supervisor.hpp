// The one task that owns the bench server while the simulator runs. It starts the server for the
// first client, carries out fault switches (new values at once when the server's tuning stays, a
// new server when it changes; switches queued together cost one of either), and stops the server
// with the simulator. Where the server listens goes out on the link's `server_state`; what was done
// (switches applied, restarts, the last error, the end) on the control's `server_status`.
#pragma once

#include <opc_engine/sim/server_start.hpp>

#include <asio/awaitable.hpp>

#include <memory>
#include <optional>

namespace opc_engine::sim {

// Ends only on a stop request (or when its runtime ends).
asio::awaitable<void> supervisor(std::optional<RunningServer> server, std::shared_ptr<const SimShared> shared,
                                 std::shared_ptr<SimControl> control, hvx_core::Receiver<SupervisorCommand> commands);

// The server entry the control shows for a running server.
std::shared_ptr<ServerEntry> server_entry(const RunningServer& server);

// Removes every regular file directly inside `pki_dir`/rejected and `pki_dir`/rejected/certs;
// failures are ignored.
void forget_rejected_clients(const std::filesystem::path& pki_dir);

}  // namespace opc_engine::sim
