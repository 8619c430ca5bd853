// What the plug-in holds of its engine and its bench simulator: the engine handle (none when the
// engine did not start), the bench's thread and start-up report, the connections the window has
// started and the connects waiting for their secret. The window reaches the engine only through
// here, and never waits on it.
#pragma once

#include <opc_ui/frame/bench_start.hpp>
#include <opc_ui/frame/deferred_connects.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/sim/bench_thread.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::plugin {

// A connection the window started: its profile id (or the bench simulator's) and its engine id.
struct LiveConnection {
    std::string id;
    opc_engine::ConnId conn;
};

struct EngineSide {
    std::optional<opc_engine::engine::EngineHandle> engine;
    // Declared after the engine so that it goes first: the bench stops before the engine does.
    std::unique_ptr<opc_engine::sim::BenchThread> bench_thread;
    frame::BenchLink bench;
    std::vector<LiveConnection> connections;  // in the order first started
    std::vector<frame::PendingConnect> pending_connects;
    std::optional<std::string> start_error;  // set once, kept for the run
    bool bench_security = false;             // the bench connection logs in encrypted
    // Any change of what the views show counts this up, so the next refresh rebuilds.
    std::uint64_t ui_revision = 0;
    std::vector<frame::FrameNotice> notices;  // become toasts later in the same frame

    // Sends without waiting; dropped when the engine did not start or has ended.
    void send(opc_engine::engine::Command command) const {
        if (engine) engine->send(std::move(command));
    }
    frame::SendCommand sender() const {
        return [this](opc_engine::engine::Command command) { send(std::move(command)); };
    }
    const LiveConnection* find(std::string_view id) const;
    // The engine's record of the connection started under `id`, copied under the read lock.
    std::optional<opc_engine::engine::shared::ConnState> engine_state(std::string_view id) const;
};

}  // namespace opc_ui::plugin
