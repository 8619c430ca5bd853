// The engine's main loop and its orderly shutdown, on the "opc-engine" thread's runtime.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/context.hpp>
#include <opc_engine/engine/engine.hpp>

#include <hvx_core/channel.hpp>

#include <asio/awaitable.hpp>

#include <functional>
#include <memory>

namespace opc_engine::engine {

struct RunInputs {
    std::shared_ptr<shared::Shared> shared;
    std::function<void()> repaint;
    std::shared_ptr<EngineSettings> settings;
    EngineTasks tasks;
    Timing timing;
    std::function<std::int64_t()> wall_ms;
    OwnCertificateJob own_certificate_job;  // none: the certificate was settled before the start
};

// Spawns the repaint loop (hvx_core::async::repaint_loop on the shared state's change notice),
// settles the own certificate when its job came with the inputs (settle_own_certificate), then
// hands each command to the dispatch, strictly one after another, until Stop arrives or every sender
// is gone; then shuts down, discards what is still queued and cancels the engine tasks and the
// repaint loop.
asio::awaitable<void> run(hvx_core::Receiver<EngineMessage>& commands, RunInputs inputs);

// Sets the shutdown signal, lets go of every connection's command sender and gives the connection
// tasks the shutdown budget to end; the ones still running then are cancelled, with one warning.
asio::awaitable<void> shutdown(EngineContext& ctx);

}  // namespace opc_engine::engine
