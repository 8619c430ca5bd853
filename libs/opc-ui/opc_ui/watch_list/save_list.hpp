// A live subscription as a watch list: its items by namespace URI (never by index, which differs
// between sessions), with the labels, sampling, queue sizes and deadbands it runs with.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/watch_list/subscribe.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_engine/ids.hpp>

#include <hvx_core/result.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace opc_ui::watch_list {

// `row_labels` are the labels the subscription's rows show, by node, used where the list kept none.
// The error is the reason shown under "Cannot save the watch list".
hvx_core::Result<opc_core::watchlist::WatchList> watch_list_of(const live::LiveLink& live, std::string_view id,
                                                               opc_engine::SubId sub, const ItemExtras* extras,
                                                               const std::map<opc_core::NodeId, std::string>& row_labels);

// The chosen path when its extension is yaml or yml (any case); else its stem with ".uawatch.yaml"
// ("plant.txt" and "plant" both become "plant.uawatch.yaml"), made free with `completed_path`.
std::filesystem::path watch_save_path(std::filesystem::path chosen);

}  // namespace opc_ui::watch_list
