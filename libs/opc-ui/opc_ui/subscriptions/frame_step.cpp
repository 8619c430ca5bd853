/*
 * Runs the subscriptions' work of one frame against the engine's shared state. It first notes
 * which page is shown, then under one read lock works out the pause commands and polls the pending
 * reads and interval changes. Sending commands and marking answers as taken wait until the lock is
 * released. The poll functions return true while an entry must stay pending, and what they settle
 * leaves as toasts and read results.
 */
#include <opc_ui/subscriptions/frame_step.hpp>

#include <opc_ui/views/texts.hpp>
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace opc_ui::subscriptions {

using opc_core::codec::text::unix_ms_of_ticks;
namespace shared = opc_engine::engine::shared;

// A page without an entry, or with an entry that has no pane chosen, falls through to the default.
items::ItemsPane pane_of(const items::ItemsViews& items, const state::ViewKey::Items& key) {
    const auto found = items.views.find(key);
    if (found != items.views.end() && found->second.pane) return *found->second.pane;
    return items.default_pane.value_or(items::ItemsPane::Items);
}

bool follow_active_view(live::LiveLink& live, const state::ViewsState& views, const items::ItemsViews& items) {
    // An index past the end, as with no views at all, means no active page: the chart set is then
    // empty and the simulator flag false.
    const state::ViewKey* active = views.active_view < views.views.size() ? &views.views[views.active_view] : nullptr;
    std::set<opc_engine::SubId> charted;
    const auto* page = active ? active->as<state::ViewKey::Items>() : nullptr;
    if (page && pane_of(items, *page) == items::ItemsPane::Chart) charted.insert(page->subscription);
    const bool simulator = active && active->as<state::ViewKey::Simulator>();
    // Leaving early when nothing differs keeps the revision still and avoids asking for a frame on
    // every frame.
    if (charted == live.charted_subscriptions && simulator == live.simulator_shown) return false;
    live.charted_subscriptions = std::move(charted);
    live.simulator_shown = simulator;
    ++live.ui_revision;
    if (live.wake) live.wake();
    return true;
}

std::vector<opc_engine::engine::SetPublishing> publishing_pause_commands(const shared::State& state,
                                                                        PublishingPause& pause) {
    // The change is an edge seen by one call only, since `seen` catches up at once. Without an
    // engine this function is not called, so a toggle made then still counts as a change at the
    // first frame that has one.
    const bool changed = pause.live != pause.seen;
    pause.seen = pause.live;
    // Each toggle starts with an empty record, so a new pause sends its stop commands again.
    if (changed) pause.paused.clear();
    std::vector<opc_engine::engine::SetPublishing> out;
    // While publishing is live, only the frame of the resume has anything to send. While paused,
    // every frame goes on to look for subscriptions that still publish.
    if (pause.live && !changed) return out;
    for (const auto& record : state.connections)
        for (const auto& sub : record.subs.subscriptions) {
            if (sub.state != shared::RecordState::Active) continue;
            if (pause.live) {
                if (!sub.publishing_enabled) out.push_back({record.conn, sub.sub, true});
                continue;
            }
            const std::pair key{record.conn, sub.sub};
            // The engine now reports the stop, so the key is dropped; should the subscription
            // publish again later, the insert below succeeds and a new stop goes out.
            if (!sub.publishing_enabled) {
                // Until the engine reports the stop, the key stays in the set and the failing
                // insert prevents a repeat: frame 1 sends the stop, frame 2 still sees publishing
                // enabled and sends nothing.
                pause.paused.erase(key);
            } else if (pause.paused.insert(key).second) {
                out.push_back({record.conn, sub.sub, false});
            }
        }
    return out;
}

bool poll_interval_change(const shared::State& state, std::vector<halvex::request::ShowToast>& notices,
                          const PendingIntervalChange& change) {
    const auto* record = state.connection(change.conn);
    const auto* subscription = record ? record->subs.subscription(change.sub) : nullptr;
    // Nothing is left to report on, so the change is dropped without a toast.
    if (!subscription) return false;
    // Success is read from the subscription's record, not from the answer: the record must hold
    // the requested interval and a revised one.
    if (subscription->publishing_ms == change.requested_ms && subscription->revised_publishing_ms) {
        const double revised = *subscription->revised_publishing_ms;
        const auto requested_text = views::interval_text(change.requested_ms);
        const auto revised_text = views::interval_text(revised);
        // Differences under half a millisecond count as granted: 500 asked and 500.4 revised reads
        // "Publishing interval 500 ms", while 750 revised takes the other branch and names both
        // values.
        if (std::abs(revised - change.requested_ms) < 0.5)
            notices.push_back(live::toast(fmt::format("Publishing interval {}", requested_text), "ModifySubscription",
                                          tessel_ui::icons::activity));
        else
            notices.push_back(live::toast(fmt::format("Publishing interval {}", revised_text),
                                          fmt::format("requested {}, the server revised it to {}", requested_text, revised_text),
                                          tessel_ui::icons::activity));
        return false;
    }
    const auto answer = state.results.find(change.request);
    // Neither taken nor answered yet, so the change stays pending for the next frame.
    if (answer == state.results.end()) return true;
    const auto* failed = std::get_if<shared::Failed>(&answer->second.outcome);
    notices.push_back(live::toast(fmt::format("{} keeps its interval", change.label),
                                  fmt::format("ModifySubscription was refused: {}", failed ? failed->error.text : std::string()),
                                  tessel_ui::icons::alert_triangle));
    return false;
}

namespace {

// Fills the gaps of a read value: a missing server time becomes 0, a missing source time takes the
// server time, and a missing status counts as 0, which is Good in OPC UA.
items::ReadRow read_row(const shared::ReadValue& read, opc_engine::ItemHandle handle) {
    const auto& v = read.value;
    items::ReadRow row;
    if (v.value) row.value = *v.value;
    row.server_time_ms = v.server_timestamp ? unix_ms_of_ticks(*v.server_timestamp) : 0;
    row.source_time_ms = v.source_timestamp ? unix_ms_of_ticks(*v.source_timestamp) : row.server_time_ms;
    row.handle = handle;
    row.status = v.status.value_or(0);
    return row;
}

// Never negative: an answer stamped at or before the sending time gives 0. Fractions are cut, so
// 12.9 ms gives 12.
std::int64_t elapsed_ms(shared::Clock::time_point sent, shared::Clock::time_point answered) {
    if (answered <= sent) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(answered - sent).count();
}

}  // namespace

bool poll_read_now(const shared::State& state, std::vector<items::ReadResult>& results,
                   std::vector<halvex::request::ShowToast>& notices, const PendingRead& read) {
    const auto found = state.results.find(read.request);
    if (found == state.results.end()) return true;
    const auto& entry = found->second;
    if (const auto* failed = std::get_if<shared::Failed>(&entry.outcome)) {
        notices.push_back(live::toast("Read now failed", failed->error.text, tessel_ui::icons::alert_triangle));
        return false;
    }
    const auto* values = std::get_if<shared::Values>(&entry.outcome);
    // An outcome that is neither a failure nor values ends the read without a toast or a result.
    if (!values) return false;
    // Values and handles are paired by index, so the shorter list sets the count: 5 values for 4
    // handles give 4 rows.
    const std::size_t n = std::min(values->values.size(), read.handles.size());
    items::ReadResult result{read.connection, {}, read.sub};
    result.rows.reserve(n);
    std::size_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        result.rows.push_back(read_row(values->values[i], read.handles[i]));
        // Bad values stay in the rows; they are counted only for the toast's second line.
        if (opc_core::is_bad(result.rows.back().status)) ++bad;
    }
    const auto ms = elapsed_ms(read.sent_at, entry.stored_at);
    notices.push_back(live::toast(fmt::format("Read {} values in {} ms", n, ms),
                                  bad > 0 ? fmt::format("{} of them Bad; the grid shows their status", bad)
                                          : std::string("One Read, MaxAge 0, TimestampsToReturn Both"),
                                  tessel_ui::icons::refresh_cw));
    results.push_back(std::move(result));
    return false;
}

void subscriptions_frame(live::LiveLink& live, SubsState& subs, const state::ViewsState& views, items::ItemsViews& items,
                         std::vector<halvex::request::ShowToast>& notices, double now) {
    // Runs before the check for shared state, so the page flags follow the user even without an
    // engine.
    follow_active_view(live, views, items);
    if (!live.shared) return;
    // Filled under the lock and sent after it.
    std::vector<opc_engine::engine::SetPublishing> pause;
    std::vector<opc_engine::RequestId> answered;  // taken once the lock is let go, so they can make room
    live.shared->read([&](const shared::State& s) {
        if (live.engine) pause = publishing_pause_commands(s, subs.pause);
        // The poll's result is inverted here: true from poll_read_now means still open, so the
        // predicate returns false and keeps the entry. The predicate also adds toasts and results,
        // which relies on erase_if calling it once per entry.
        std::erase_if(subs.pending_reads, [&](const PendingRead& read) {
            if (poll_read_now(s, subs.read_results, notices, read)) return false;
            answered.push_back(read.request);
            return true;
        });
        std::erase_if(subs.pending_interval_changes, [&](const PendingIntervalChange& change) {
            if (poll_interval_change(s, notices, change)) return false;
            // Noted for every change that leaves the list, also when its subscription is gone and
            // no answer was found.
            answered.push_back(change.request);
            return true;
        });
    });
    live.shared->mark_taken(answered);
    if (live.engine)
        for (auto& command : pause) live.engine->send(command);
    if (!subs.read_results.empty()) items::apply_read_results(items, subs.read_results, now);
}

void Flow::frame(double now) {
    subscriptions_frame(parts_.live, state_, parts_.views, parts_.items, parts_.notices, now);
}

}  // namespace opc_ui::subscriptions
