// The bodies of the tasks the engine starts, handed in at the start. The engine owns their lives:
// it spawns each body on its runtime, keeps its handle, cancels it at its next waiting point when
// it must, and learns when it ended. A body is a coroutine that keeps what it needs in its
// arguments: a body must not rely on captures of the function that made it, which the engine may
// release before a cancelled body has unwound.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/watch.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace opc_engine::stack {
struct ClientSession;
}

namespace opc_engine::engine {

// The session a connection's service tasks take: none yet, the live one, or closed for good.
struct SessionSlot {
    std::shared_ptr<stack::ClientSession> session;
    bool closed = false;
};

// What one service task of a connection starts with: it waits on `session` for the live session,
// runs the command's service and stores the outcome under the command's request id. The task sets
// `sent` once it has the session and its requests go out: from then on the server may carry the
// command out, whatever becomes of its answer.
struct ServiceStart {
    ConnId conn;
    Command command;
    std::shared_ptr<shared::Shared> shared;
    hvx_core::WatchReceiver<SessionSlot> session;
    std::shared_ptr<bool> sent = std::make_shared<bool>(false);
};

using ServiceBody = std::function<asio::awaitable<void>(ServiceStart)>;

// What one connection task starts with.
struct ConnectionStart {
    ConnId conn;
    ConnectionProfile profile;  // its advanced settings already adjusted
    bool persist = true;        // false for a test connection
    std::shared_ptr<shared::Shared> shared;
    std::shared_ptr<EngineSettings> settings;
    hvx_core::Receiver<Command> commands;       // the commands the dispatch forwards to this connection
    hvx_core::WatchReceiver<bool> shutdown;     // turns true when the engine shuts down
    ServiceBody services;                       // none: service commands are refused
};

// What the endpoint discovery of one GetEndpoints starts with.
struct EndpointsStart {
    RequestId request;
    std::string url;
    pki::ClientIdentity identity;
    std::string own_thumbprint;  // the own certificate's SHA-1 text, empty without one
    std::shared_ptr<shared::Shared> shared;
};

struct EngineTasks {
    std::function<asio::awaitable<void>(ConnectionStart)> connection;
    std::function<asio::awaitable<void>(EndpointsStart)> endpoints;
    ServiceBody services;
    std::function<asio::awaitable<void>(std::shared_ptr<shared::Shared>, std::shared_ptr<EngineSettings>)> renewal;
};

struct Timing {
    std::chrono::milliseconds shutdown_budget{1'200};  // for the connection tasks to close
    std::chrono::milliseconds stop_wait{2'000};        // for the engine thread to report its end
    std::chrono::milliseconds repaint_gap{16};
};

}  // namespace opc_engine::engine
