// The fault front-end: clients dial the bench port, and this hands each connection to the running
// bench server (`ServerLink::adopter`), or relays it to the server's private listener when the
// server is known only by its address. It asks the supervisor for a server when a client arrives
// before one runs, counts the clients for the server's background tasks, and on the way back
// applies the LosePublishResponse fault (front_chunks, as the adopted connection's output filter). A client that comes while a server is being replaced is
// closed at once; the listener itself stays open for the simulator's whole life.
#pragma once

#include <opc_engine/sim/control.hpp>
#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/step_clock.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <memory>
#include <optional>

namespace opc_engine::sim {

// How long a client that came before any server waits for one.
inline constexpr std::chrono::seconds front_server_wait{30};

// Accepts on `listener` until the task is aborted or its runtime ends; one relay task per client.
asio::awaitable<void> serve_front(std::shared_ptr<asio::ip::tcp::acceptor> listener, std::shared_ptr<ServerLink> link,
                                  std::shared_ptr<FaultState> faults, std::shared_ptr<const StepClock> clock);

// One client: waits for a server address when none was known at the accept, hands the client to
// the link's adopter while it runs or else relays both ways until either direction ends, then
// lowers the client count when the connection ended.
asio::awaitable<void> relay_client(asio::ip::tcp::socket client, std::optional<asio::ip::tcp::endpoint> upstream,
                                   std::shared_ptr<ServerLink> link, std::shared_ptr<FaultState> faults,
                                   std::shared_ptr<const StepClock> clock);

}  // namespace opc_engine::sim
