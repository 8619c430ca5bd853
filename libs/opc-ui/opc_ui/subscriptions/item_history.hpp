// An engine item's chart samples as its row holds them, taken from the engine's shared state
// while the rows are built under its read lock: only what the engine added since the row before.
#pragma once

#include <opc_ui/items/item_rows.hpp>

#include <opc_engine/engine/shared.hpp>

#include <cstdint>

namespace opc_ui::subscriptions {

// The item's samples, oldest first. `last` is what the item's row held when the engine had added
// `last_added` samples in all: the samples added since go onto its back and those the engine
// dropped at the front go from it, so only what is new is copied. Taken whole when `last` cannot
// be moved on: none of it is left in the engine's history, the engine's count went back (another
// item behind the row), or `last`'s newest sample is not where the engine's history has it.
items::History follow_history(const items::History& last, std::uint64_t last_added,
                              const opc_engine::engine::shared::ItemState& item);

}  // namespace opc_ui::subscriptions
