// The bench simulator's one start-up report, collected by the frame once it arrives: the bench's
// control goes to the engine, or its failure becomes the start-up error the banner shows.
#pragma once

#include <opc_ui/frame/send_command.hpp>
#include <opc_ui/live/live_link.hpp>

#include <memory>
#include <string_view>

namespace opc_ui::simulator {

inline constexpr std::string_view bench_task_ended = "the simulator's start-up task ended";

// Runs while the bench is expected and its report not yet taken. Takes the report when it is there
// (a closed channel counts as the failure above): a failure sets the start-up error "The bench
// simulator did not start: <text>", a success keeps the control and the URL; a control present is
// then attached to the engine, and the bench's start context (its login among it) goes to `setup`.
// True when something changed (ui_revision is counted up then).
bool take_bench_start(live::LiveLink& live, std::shared_ptr<const opc_engine::sim::SimSetup>& setup,
                      const frame::SendCommand& send);

}  // namespace opc_ui::simulator
