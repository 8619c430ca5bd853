#include <opc_ui/subscriptions/frame_step.hpp>

#include <opc_ui/subscriptions/interval_change.hpp>
#include <opc_ui/subscriptions/publishing_pause.hpp>
#include <opc_ui/subscriptions/read_now.hpp>
#include <opc_ui/subscriptions/view_flags.hpp>

#include <algorithm>

namespace opc_ui::subscriptions {

namespace shared = opc_engine::engine::shared;

void subscriptions_frame(live::LiveLink& live, SubsState& subs, const state::ViewsState& views, state::ItemsViews& items,
                         std::vector<live::ToastNotice>& notices, double now) {
    follow_active_view(live, views, items);
    if (!live.shared) return;
    std::vector<opc_engine::engine::SetPublishing> pause;
    std::vector<opc_engine::RequestId> answered;  // taken once the lock is let go, so they can make room
    live.shared->read([&](const shared::State& s) {
        if (live.engine) pause = publishing_pause_commands(s, subs.pause);
        std::erase_if(subs.pending_reads, [&](const PendingRead& read) {
            if (poll_read_now(s, subs.read_results, notices, read)) return false;
            answered.push_back(read.request);
            return true;
        });
        std::erase_if(subs.pending_interval_changes, [&](const PendingIntervalChange& change) {
            if (poll_interval_change(s, notices, change)) return false;
            answered.push_back(change.request);
            return true;
        });
    });
    live.shared->mark_taken(answered);
    if (live.engine)
        for (auto& command : pause) live.engine->send(command);
    if (!subs.read_results.empty()) state::apply_read_results(items, subs.read_results, now);
}

}  // namespace opc_ui::subscriptions
