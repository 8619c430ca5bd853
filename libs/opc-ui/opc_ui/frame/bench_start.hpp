// The bench simulator's one start-up report, collected by the frame once it arrives: the bench's
// control goes to the engine, or its failure becomes the start-up error the banner shows.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/sim/bench_thread.hpp>

#include <hvx_core/channel.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::frame {

// Sends one command to the engine; dropped once the engine has ended.
using SendCommand = std::function<void(opc_engine::engine::Command)>;

inline constexpr std::string_view bench_task_ended = "the simulator's start-up task ended";

// The bench as the plug-in knows it.
struct BenchLink {
    bool expected = false;  // this run started the bench's thread; nothing is polled otherwise
    std::optional<hvx_core::Receiver<opc_engine::sim::BenchStatus>> start;  // until its report was taken
    std::shared_ptr<opc_engine::sim::SimControl> control;                   // from a successful start
    std::shared_ptr<const opc_engine::sim::SimSetup> setup;                 // the bench's login among it
    std::optional<std::string> url;                                         // where the bench listens
    std::shared_ptr<opc_engine::sim::SimControl> attached;                  // what the engine was given

    // Still starting: the banner says so.
    bool starting() const { return expected && start.has_value(); }
};

// Takes the report when it is there (a closed channel counts as the failure above): a failure sets
// `start_error` to "The bench simulator did not start: <text>", a success keeps the control and the
// URL; a control present is then attached to the engine. True when something changed.
bool take_bench_start(BenchLink& bench, std::optional<std::string>& start_error, const SendCommand& send);

}  // namespace opc_ui::frame
