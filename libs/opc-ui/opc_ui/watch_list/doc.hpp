// A loaded watch list as its page draws it, and the two things the page looks up for it: the
// subscription made from the file and the server that opening it would subscribe on.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/watch_list/recent.hpp>
#include <opc_ui/state/view_key.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_engine/ids.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opc_ui::watch_list {

// A view into what the plug-in keeps of one list (its recent lists and their resolution
// summaries), valid while those are not changed: the page draws it within one frame.
struct WatchDoc {
    std::string_view path;
    std::string_view text;  // the file as read from or written to disk
    const opc_core::watchlist::WatchList* list = nullptr;  // null when the text did not parse
    std::string_view error;                                // why it did not
    const Resolution* summary = nullptr;                   // how it fared when opened or saved
};

using Summaries = std::map<std::string, Resolution>;
using WatchLinks = std::map<std::pair<std::string, opc_engine::SubId>, std::string>;

// The document of the list loaded from `path`; none when that list is not loaded.
std::optional<WatchDoc> find_watch_doc(const RecentWatchLists& lists, const Summaries& summaries,
                                       std::string_view path);

struct LinkedSubscription {
    const live::ConnSnapshot* conn = nullptr;
    const items::SubscriptionRow* sub = nullptr;
};

// The first data subscription tied to the file at `path`, over the rows in snapshot order and
// their subscriptions in order; none when no subscription is.
std::optional<LinkedSubscription> linked_subscription(const live::Snapshot& snapshot, const WatchLinks& links,
                                                      std::string_view path);

// Where opening a watch list subscribes: the active view's connection when its session is up,
// else the first connection with a session; null when no session is up.
const live::ConnSnapshot* watch_target(const live::Snapshot& snapshot, const state::ViewKey* active);

}  // namespace opc_ui::watch_list
