// How the plug-in starts: the options it is built with (what tests change), and its threads as its
// construction starts them: the engine ("opc-engine") on the PKI folder, which prepares the own
// certificate before its first command, then, only when the engine runs, the bench simulator
// ("opc-sim") on the bench port. Neither start aborts the plug-in: a failure becomes the one
// start-up error the views show.
#pragma once

#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/trust/pki_folder.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>
#include <hvx_core/thread.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/sim/bench_thread.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::plugin {

// How the threads are started; tests swap in failing ones.
struct Starters {
    // EngineHandle::start: the error is the system's text.
    std::function<hvx_core::Result<opc_engine::engine::EngineHandle>(opc_engine::engine::StartInputs)> engine =
        opc_engine::engine::EngineHandle::start;
    // Throws std::system_error when the thread (or its runtime) cannot be made.
    std::function<std::unique_ptr<opc_engine::sim::BenchThread>(
        opc_engine::sim::SimConfig, hvx_core::Sender<opc_engine::sim::BenchStatus>, std::function<void()>)>
        bench = [](opc_engine::sim::SimConfig config, hvx_core::Sender<opc_engine::sim::BenchStatus> status,
                   std::function<void()> wake) {
            return std::make_unique<opc_engine::sim::BenchThread>(std::move(config), std::move(status), std::move(wake));
        };
};

// The engine's inputs: the PKI folder, the job that loads or makes the own certificate there with
// this machine's names (or why there is none) and the wake-up callback. The engine runs the job on
// a thread of its own, so that a first start's key costs the window's thread nothing.
opc_engine::engine::StartInputs deferred_engine_inputs(const trust::PkiFolder& pki, const simulator::NodeName& node,
                                                       std::function<void()> wake);

struct Started {
    std::optional<opc_engine::engine::EngineHandle> engine;
    // Present while the bench is expected: its one report of how the start went comes here.
    std::optional<hvx_core::Receiver<opc_engine::sim::BenchStatus>> bench_status;
    // Stopping the bench is releasing its thread (at most 2 s).
    std::unique_ptr<opc_engine::sim::BenchThread> bench;
    // "The engine did not start: ..." or "The bench simulator did not start: ...".
    std::optional<std::string> start_error;
};

Started start_threads(opc_engine::engine::StartInputs inputs, std::uint16_t bench_port, std::function<void()> wake,
                      const Starters& starters = {});

// The bench simulator while it runs: its thread and its setup, the login among it.
struct Bench {
    std::unique_ptr<opc_engine::sim::BenchThread> thread;
    std::shared_ptr<const opc_engine::sim::SimSetup> setup;  // set when its start-up report arrives
    bool security = false;  // OPC_UI_BENCH_SECURITY asked for an encrypted bench connection

    // The running bench's user name (its password stays with the plug-in); empty before it runs.
    std::string_view user_name() const;
};

// What the plug-in starts with: what tests change; the program uses the defaults.
struct PluginOptions {
    Starters starters;
    hvx_core::EnvLookup env = hvx_core::process_env;
    // Starts the recordings scan's worker and the history exports' CSV writers.
    hvx_core::DetachedSpawn spawn = hvx_core::spawn_detached;
    std::function<simulator::NodeName()> node_name = simulator::read_node_name;
    // How long the exit waits for the secret worker to finish the jobs queued before it.
    std::chrono::milliseconds secret_flush_limit = secrets::flush_limit;
};

}  // namespace opc_ui::plugin
