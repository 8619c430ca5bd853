// The bench simulator's one start-up report, collected by the frame once it arrives: the bench's
// control goes to the engine, or its failure becomes the start-up error the banner shows.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/command.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace opc_ui::frame {

// Sends one command to the engine; dropped once the engine has ended.
using SendCommand = std::function<void(opc_engine::engine::Command)>;
// The live link's engine, or nothing without one.
SendCommand engine_sender(const live::LiveLink& live);

inline constexpr std::string_view bench_task_ended = "the simulator's start-up task ended";

// Runs while the bench is expected and its report not yet taken. Takes the report when it is there
// (a closed channel counts as the failure above): a failure sets the start-up error "The bench
// simulator did not start: <text>", a success keeps the control and the URL; a control present is
// then attached to the engine, and the bench's start context (its login among it) goes to `setup`.
// True when something changed (ui_revision is counted up then).
bool take_bench_start(live::LiveLink& live, std::shared_ptr<const opc_engine::sim::SimSetup>& setup,
                      const SendCommand& send);

}  // namespace opc_ui::frame
