#include <opc_ui/frame/view_focus.hpp>

#include <opc_ui/subscriptions/frame_step.hpp>

#include <algorithm>
#include <optional>
#include <span>

namespace opc_ui::frame {
namespace {

using opc_engine::ConnId;
using opc_engine::SubId;

// A view's focus before the connection ids become engine ids.
struct Shown {
    std::optional<std::vector<SubId>> subscriptions;
    std::optional<std::vector<std::string>> trace;
    std::optional<std::vector<std::string>> alarms;
};

Shown shown_by(const state::ViewKey& view, const live::Snapshot& snapshot, const items::ItemsViews& items,
               const WatchLinks& links) {
    const auto& rows = snapshot.connections;
    Shown out;
    if (const auto* page = view.as<state::ViewKey::Items>()) {
        if (subscriptions::pane_of(items, *page) == items::ItemsPane::Publishing) {
            out.subscriptions = connection_sub_ids(rows, page->connection);
            out.trace = std::vector{page->connection};
        } else {
            out.subscriptions = std::vector{page->subscription};
            // The Trace tab lists the subscription's Publish traffic, keep-alives too.
            if (subscriptions::pane_of(items, *page) == items::ItemsPane::Trace) out.trace = std::vector{page->connection};
        }
    } else if (const auto* trace = view.as<state::ViewKey::Trace>()) {
        out.trace = std::vector{trace->connection};
    } else if (const auto* alarms = view.as<state::ViewKey::Alarms>()) {
        out.alarms = std::vector{alarms->connection};
    } else if (view.as<state::ViewKey::Node>() || view.as<state::ViewKey::Server>() || view.as<state::ViewKey::Simulator>()) {
        out.subscriptions = connection_sub_ids(rows, *view.connection());
    } else if (const auto* watch = view.as<state::ViewKey::Watch>()) {
        out.subscriptions = watch_sub_ids(links, rows, watch->path);
    }
    // History, decoder, certificates and recordings show nothing the engine keeps live.
    return out;
}

std::optional<std::vector<ConnId>> engine_ids(const std::optional<std::vector<std::string>>& ids,
                                              const std::vector<live::LiveEntry>& entries) {
    if (!ids) return std::nullopt;
    return conn_ids_of(*ids, entries);
}

template <class Id>
std::span<const Id> part(const std::optional<std::vector<Id>>& ids) {
    return ids ? std::span<const Id>(*ids) : std::span<const Id>();
}

}  // namespace

std::vector<SubId> connection_sub_ids(const std::vector<live::ConnSnapshot>& rows, std::string_view id) {
    std::vector<SubId> out;
    const auto row = std::ranges::find(rows, id, &live::ConnSnapshot::id);
    if (row == rows.end()) return out;
    for (const auto& sub : row->subscriptions)
        if (!sub.is_events) out.push_back(sub.sub_id);
    return out;
}

std::vector<SubId> watch_sub_ids(const WatchLinks& links, const std::vector<live::ConnSnapshot>& rows,
                                 std::string_view path) {
    std::vector<SubId> out;
    for (const auto& row : rows)
        for (const auto& sub : row.subscriptions) {
            const auto link = links.find({row.id, sub.sub_id});
            if (link != links.end() && link->second == path) out.push_back(sub.sub_id);
        }
    return out;
}

std::vector<ConnId> conn_ids_of(const std::vector<std::string>& ids, const std::vector<live::LiveEntry>& entries) {
    std::vector<ConnId> out;
    for (const auto& id : ids) {
        const auto entry = std::ranges::find(entries, id, &live::LiveEntry::id);
        if (entry != entries.end()) out.push_back(entry->conn);
    }
    return out;
}

ViewFocus focus_of(const state::ViewKey* active, const live::Snapshot& snapshot, const items::ItemsViews& items,
                         const live::LiveLink& live) {
    const auto& entries = live.live_entries;
    Shown shown = active ? shown_by(*active, snapshot, items, live.watch_links) : Shown{};
    // The project's tags feed pages that are no view of ours: their values always count as shown.
    for (const auto& entry : entries)
        if (entry.project_tags) {
            if (!shown.subscriptions) shown.subscriptions.emplace();
            shown.subscriptions->push_back(*entry.project_tags);
        }
    if (shown.subscriptions) std::ranges::sort(*shown.subscriptions);
    return {std::move(shown.subscriptions), engine_ids(shown.trace, entries), engine_ids(shown.alarms, entries)};
}

bool follow_view_focus(live::LiveLink& live, std::optional<ViewFocus>& last_focus, const live::Snapshot& snapshot, const state::ViewsState& views,
                       const items::ItemsViews& items) {
    if (!live.shared) return false;
    const state::ViewKey* active = views.active_view < views.views.size() ? &views.views[views.active_view] : nullptr;
    auto focus = focus_of(active, snapshot, items, live);
    if (last_focus == focus) return false;
    live.shared->focus.hand_over(part(focus.subscriptions), part(focus.trace), part(focus.alarms));
    last_focus = std::move(focus);
    return true;
}

}  // namespace opc_ui::frame
