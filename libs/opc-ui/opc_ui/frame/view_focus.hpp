// What the user looks at, told to the engine: the active view names subscriptions, traffic and
// alarms by connection id and watch-list path; the focus names them by the engine's ids. It is
// handed over only when it changed, and it wakes the engine only for something that came into view.
#pragma once

#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/state/views.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::frame {

// What the active view shows, in the engine's ids; an absent part shows nothing of its kind.
struct ViewFocus {
    std::optional<std::vector<opc_engine::SubId>> subscriptions;  // ascending
    std::optional<std::vector<opc_engine::ConnId>> trace;         // connections whose traffic is shown
    std::optional<std::vector<opc_engine::ConnId>> alarms;        // connections whose alarms are shown
    friend bool operator==(const ViewFocus&, const ViewFocus&) = default;
};

// The subscriptions of the first row with this id, in row order, without its events row.
std::vector<opc_engine::SubId> connection_sub_ids(const std::vector<live::ConnSnapshot>& rows, std::string_view id);
// The (connection id, subscription) pairs linked to a watch-list file, and the file's path.
using WatchLinks = std::map<std::pair<std::string, opc_engine::SubId>, std::string>;
// Every subscription linked to the file at `path`, in connection and row order; its name plays no
// part, so a renamed subscription stays found.
std::vector<opc_engine::SubId> watch_sub_ids(const WatchLinks& links, const std::vector<live::ConnSnapshot>& rows,
                                             std::string_view path);
// The engine id of each connection id that has a live entry, in order (an id listed twice twice).
std::vector<opc_engine::ConnId> conn_ids_of(const std::vector<std::string>& ids,
                                            const std::vector<live::LiveEntry>& entries);

// The focus of `active` (none: no view shown), its subscriptions sorted ascending; the project
// tags subscriptions are always among them.
ViewFocus focus_of(const state::ViewKey* active, const live::Snapshot& snapshot, const items::ItemsViews& items,
                         const live::LiveLink& live);

// Once per frame, after the snapshot's refresh: hands the active view's focus to the engine when
// it differs from `last_focus`, the one last handed over (none before the first), and keeps it
// there. True when it was handed over.
bool follow_view_focus(live::LiveLink& live, std::optional<ViewFocus>& last_focus, const live::Snapshot& snapshot, const state::ViewsState& views,
                       const items::ItemsViews& items);

}  // namespace opc_ui::frame
