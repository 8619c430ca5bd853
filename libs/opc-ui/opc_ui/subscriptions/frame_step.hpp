// The subscriptions' part of each frame: the snapshot follows the page shown (chart, simulator),
// the publishing pause goes out, answered reads and settled interval changes are told, and the
// values read reach their items pages. Each of these jobs is here, then the step that runs them.
#pragma once

#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/subscriptions/state.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>

#include <cstdint>
#include <vector>

namespace opc_ui::subscriptions {

// The two flags the snapshot takes from the page the user looks at: which subscription's chart is
// shown (its item rows then keep value histories) and whether the simulator page is shown (the
// bench's signal table is read only then).

// The pane an items page shows: its own choice, else the plug-in's default, else the items.
items::ItemsPane pane_of(const items::ItemsViews& items, const ViewKey::Items& key);

// Follows the active page; a change moves `ui_revision` and asks for a frame. True when it changed.
bool follow_active_view(live::LiveLink& live, const state::ViewsState& views, const items::ItemsViews& items);

// The user's publishing pause over every subscription of every connected server: while paused,
// each active subscription that publishes is told to stop once (and again should it start
// publishing by other means); on resume, those that the engine reports stopped are told to go on.

// Under the engine's read lock: the SetPublishing commands this frame sends; `pause` takes note of
// what was sent. The flag is compared once per frame.
std::vector<opc_engine::engine::SetPublishing> publishing_pause_commands(const opc_engine::engine::shared::State& state,
                                                                        PublishingPause& pause);

// The outcome of a publishing-interval change: taken (maybe revised by the server), refused, or
// still open. Only the change's own answer, stored under its request id, counts as its refusal.

// Under the engine's read lock: false once the change is settled (and told) or its connection or
// subscription is gone, true while it is open.
bool poll_interval_change(const opc_engine::engine::shared::State& state, std::vector<live::ToastNotice>& notices,
                          const PendingIntervalChange& change);

// The answers to "read now": each frame looks for the answer of every pending read and turns an
// answered one into a toast and, when values came, a read result for the subscription's page.

// Unix milliseconds of an OPC UA DateTime (100 ns ticks since 1601), rounded down.
std::int64_t unix_ms(std::int64_t ticks);

// Under the engine's read lock: false once the read is answered (and told), true while it is not.
bool poll_read_now(const opc_engine::engine::shared::State& state, std::vector<items::ReadResult>& results,
                   std::vector<live::ToastNotice>& notices, const PendingRead& read);

// `now` is the UI clock in seconds (the change highlights' clock). Only the page flags are followed
// without an engine's shared state.
void subscriptions_frame(live::LiveLink& live, SubsState& subs, const state::ViewsState& views, items::ItemsViews& items,
                         std::vector<live::ToastNotice>& notices, double now);

}  // namespace opc_ui::subscriptions
