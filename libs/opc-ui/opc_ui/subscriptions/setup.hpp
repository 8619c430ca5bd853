// Once a connection's session is up: the subscriptions it is meant to have and the event
// subscription for its alarms, then a round that finds the metadata of every item (description,
// writability, units, range). One step per frame; a step that waits for the engine sends nothing.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>

#include <opc_core/node_id.hpp>

#include <cstddef>
#include <vector>

namespace opc_ui::subscriptions {

inline constexpr double event_publishing_ms = 500;
// The most nodes the search for item nodes has browsed at once, counting those browsed before.
inline constexpr std::size_t locate_browse_limit = 64;

// The bench simulator's preset subscriptions, "Intake overview" and "Fast trend".
std::vector<live::SubscriptionDefinition> bench_definitions();

// One step of the entry's setup against its engine record; true when what the views show changed.
// The ids of the metadata reads whose answers it used go to `answered`.
bool setup_step(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine,
                const opc_engine::engine::shared::ConnRecord& record, const opc_engine::engine::shared::State& state,
                std::vector<opc_engine::RequestId>& answered);

}  // namespace opc_ui::subscriptions
