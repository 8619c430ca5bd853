// The plug-in's answers to the shell that read the snapshot: the connection summaries, whether a
// connection is up, its search match and default page, and the rows of the recordings list. None
// of them fails: an unknown connection id gives false, none or nothing.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/project_records.hpp>
#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace opc_ui::proto {

// One summary per connection row, in the snapshot's order. A row's site is the project site
// whose id equals the site's id, else the first whose name equals the site's name ignoring ASCII
// case, else the site's own id; a site index past the list gives no site.
std::vector<halvex::ConnectionSummary> connection_summaries(const live::Snapshot& snapshot,
                                                            std::span<const halvex::project::ProjectSite> project_sites);

// A session is active on the connection.
bool is_connected(const live::Snapshot& snapshot, std::string_view id);

// One of the connection's subscription names, case-folded, contains `filter` (which the shell
// gives case-folded). False for an empty filter.
bool connection_matches(const live::Snapshot& snapshot, std::string_view id, std::string_view filter);

// The items page of the first data subscription while a session is active, else the server page.
std::optional<halvex::TabKey> default_item(const live::Snapshot& snapshot, std::string_view id);

// One row per recording of the snapshot, opening its page: the folder's name as title, the
// recorded connection, and its start, duration and counts ("12,345 values · 678 messages", with
// " · 3 lost" when values or chunks were lost) as detail.
std::vector<halvex::ProtocolAction> recording_rows(const live::Snapshot& snapshot);

// The name a subscription is shown by: the one the user gave it, else its own.
const std::string& subscription_title(const live::SubscriptionRow& row);

}  // namespace opc_ui::proto
