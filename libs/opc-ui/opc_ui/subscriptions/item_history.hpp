// An engine item's chart samples as its row holds them, copied out of the engine's shared state
// while the rows are built under its read lock.
#pragma once

#include <opc_ui/items/item_rows.hpp>

#include <opc_engine/engine/shared.hpp>

namespace opc_ui::subscriptions {

// Every sample the engine keeps of the item, oldest first.
items::SharedHistory history_of(const opc_engine::engine::shared::ItemState& item);

}  // namespace opc_ui::subscriptions
