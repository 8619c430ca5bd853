// The answers to "read now": each frame looks for the answer of every pending read and turns an
// answered one into a toast and, when values came, a read result for the subscription's page.
#pragma once

#include <opc_ui/live/notice.hpp>
#include <opc_ui/state/items_view.hpp>
#include <opc_ui/subscriptions/state.hpp>

#include <opc_engine/engine/shared.hpp>

#include <cstdint>
#include <vector>

namespace opc_ui::subscriptions {

// Unix milliseconds of an OPC UA DateTime (100 ns ticks since 1601), rounded down.
std::int64_t unix_ms(std::int64_t ticks);

// Under the engine's read lock: false once the read is answered (and told), true while it is not.
bool poll_read_now(const opc_engine::engine::shared::State& state, std::vector<state::ReadResult>& results,
                   std::vector<live::ToastNotice>& notices, const PendingRead& read);

}  // namespace opc_ui::subscriptions
