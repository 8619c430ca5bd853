// A watch list and a live subscription, each made from the other.
//
// A watch list made into a subscription on a live connection: its items are resolved against the
// server's namespace array, the ones that resolve are requested (with their labels, sampling
// intervals and queue sizes) and the request is recorded in the live entry, so the views show the
// subscription before the engine reports on it.
//
// A live subscription as a watch list: its items by namespace URI (never by index, which differs
// between sessions), with the labels, sampling, queue sizes and deadbands it runs with.
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_engine/ids.hpp>

#include <hvx_core/result.hpp>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::watch_list {

// The labels and deadbands a watch list gave the items of one subscription, kept for saving it back.
struct ItemExtras {
    std::map<opc_core::NodeId, std::string> labels;
    std::map<opc_core::NodeId, opc_core::watchlist::Deadband> deadbands;
};

struct Subscribed {
    opc_engine::SubId sub;
    std::size_t items = 0;  // the ones that resolved
};

// What the attempt came to: a subscription or none (no item resolved), with the namespace array
// the items were resolved against; or why it could not be made. Right after a connect the session
// can be up before the server's namespace table has been read: then nothing is resolved or sent and
// `namespaces_unknown` says to try again.
struct SubscribeAttempt {
    std::optional<Subscribed> subscribed;
    std::vector<std::string> namespaces;
    bool namespaces_unknown = false;
};
using SubscribeOutcome = hvx_core::Result<SubscribeAttempt>;

// Queue size and sampling interval of an item that names none: -1 samples at the publishing interval.
inline constexpr std::uint32_t default_queue_size = 2;
inline constexpr double default_sampling_ms = -1;

// `server_label` names the server in "{} is not connected".
SubscribeOutcome subscribe_watch_list(live::LiveLink& live, std::string_view id, std::string_view server_label,
                                      const opc_core::watchlist::WatchList& list,
                                      std::map<std::pair<std::string, opc_engine::SubId>, ItemExtras>& extras,
                                      bool allow_unknown_namespaces = false);

// `row_labels` are the labels the subscription's rows show, by node, used where the list kept none.
// The error is the reason shown under "Cannot save the watch list".
hvx_core::Result<opc_core::watchlist::WatchList> watch_list_of(const live::EngineView& live, std::string_view id,
                                                               opc_engine::SubId sub, const ItemExtras* extras,
                                                               const std::map<opc_core::NodeId, std::string>& row_labels);

// The chosen path when its extension is yaml or yml (any case); else its stem with ".uawatch.yaml"
// ("plant.txt" and "plant" both become "plant.uawatch.yaml"), made free with `completed_path`.
std::filesystem::path watch_save_path(std::filesystem::path chosen);

}  // namespace opc_ui::watch_list
