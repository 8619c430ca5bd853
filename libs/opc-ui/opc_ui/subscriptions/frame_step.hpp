// The subscriptions' part of each frame: the snapshot follows the page shown (chart, simulator),
// the publishing pause goes out, answered reads and settled interval changes are told, and the
// values read reach their items pages. Each of these jobs is here, then the step that runs them.
//
// First what the subscription operations leave for later frames: the reads and interval changes
// sent and not yet answered, the answered reads on their way into the items pages, and the
// publishing pause.
//
// Last, a connection's setup once its session is up: the subscriptions it is meant to have, the event
// subscription for its alarms, then a round that finds the metadata of every item (description,
// writability, units, range). One step per frame; a step that waits for the engine sends nothing.
#pragma once

#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/state/views.hpp>

#include <opc_core/node_id.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace opc_ui::subscriptions {

// A one-shot read of a subscription's items, sent and not yet answered.
struct PendingRead {
    std::string connection;
    std::vector<opc_engine::ItemHandle> handles;  // in the order of the read's nodes
    std::chrono::steady_clock::time_point sent_at;
    opc_engine::RequestId request;
    opc_engine::SubId sub;
};

// A publishing-interval change, sent and not yet seen taken or refused. The engine stores a refusal
// under `request`, so only this change's own answer counts as its refusal.
struct PendingIntervalChange {
    std::string label;  // "Subscription {}"
    double requested_ms = 0;
    opc_engine::RequestId request;
    opc_engine::ConnId conn;
    opc_engine::SubId sub;
};

// The user's publishing pause: `live` is what the user chose, `seen` its value at the last frame;
// `paused` holds the subscriptions a pause was sent for.
struct PublishingPause {
    bool live = true;
    bool seen = true;
    std::set<std::pair<opc_engine::ConnId, opc_engine::SubId>> paused;
};

struct SubsState {
    std::vector<PendingRead> pending_reads;
    std::vector<PendingIntervalChange> pending_interval_changes;
    std::vector<items::ReadResult> read_results;  // taken into the items pages each frame
    PublishingPause pause;
};

// The frame's jobs.

// The two flags the snapshot takes from the page the user looks at: which subscription's chart is
// shown (its item rows then keep value histories) and whether the simulator page is shown (the
// bench's signal table is read only then).

// The pane an items page shows: its own choice, else the plug-in's default, else the items.
items::ItemsPane pane_of(const items::ItemsViews& items, const state::ViewKey::Items& key);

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
bool poll_interval_change(const opc_engine::engine::shared::State& state, std::vector<halvex::request::ShowToast>& notices,
                          const PendingIntervalChange& change);

// The answers to "read now": each frame looks for the answer of every pending read and turns an
// answered one into a toast and, when values came, a read result for the subscription's page.

// Under the engine's read lock: false once the read is answered (and told), true while it is not.
bool poll_read_now(const opc_engine::engine::shared::State& state, std::vector<items::ReadResult>& results,
                   std::vector<halvex::request::ShowToast>& notices, const PendingRead& read);

// `now` is the UI clock in seconds (the change highlights' clock). Only the page flags are followed
// without an engine's shared state.
void subscriptions_frame(live::LiveLink& live, SubsState& subs, const state::ViewsState& views, items::ItemsViews& items,
                         std::vector<halvex::request::ShowToast>& notices, double now);

// The setup of a connection.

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
