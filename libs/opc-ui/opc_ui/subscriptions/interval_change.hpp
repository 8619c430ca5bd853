// The outcome of a publishing-interval change: taken (maybe revised by the server), refused, or
// still open. Only the change's own answer, stored under its request id, counts as its refusal.
#pragma once

#include <opc_ui/live/notice.hpp>
#include <opc_ui/subscriptions/state.hpp>

#include <opc_engine/engine/shared.hpp>

#include <vector>

namespace opc_ui::subscriptions {

// Under the engine's read lock: false once the change is settled (and told) or its connection or
// subscription is gone, true while it is open.
bool poll_interval_change(const opc_engine::engine::shared::State& state, std::vector<live::ToastNotice>& notices,
                          const PendingIntervalChange& change);

}  // namespace opc_ui::subscriptions
