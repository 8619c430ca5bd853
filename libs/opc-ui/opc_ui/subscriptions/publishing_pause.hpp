// The user's publishing pause over every subscription of every connected server: while paused,
// each active subscription that publishes is told to stop once (and again should it start
// publishing by other means); on resume, those that the engine reports stopped are told to go on.
#pragma once

#include <opc_ui/subscriptions/state.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>

#include <vector>

namespace opc_ui::subscriptions {

// Under the engine's read lock: the SetPublishing commands this frame sends; `pause` takes note of
// what was sent. The flag is compared once per frame.
std::vector<opc_engine::engine::SetPublishing> publishing_pause_commands(const opc_engine::engine::shared::State& state,
                                                                        PublishingPause& pause);

}  // namespace opc_ui::subscriptions
