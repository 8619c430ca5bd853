// The plug-in's answers to the shell's questions, from the snapshot or from nothing the connections hold.
#pragma once

#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/recordings/recording_view.hpp>

#include <halvex/project_records.hpp>
#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::proto {

// The plug-in's answers to the shell that read the snapshot: the connection summaries, whether a
// connection is up, its search match and default page, and the rows of the recordings list. None
// of them fails: an unknown connection id gives false, none or nothing.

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
const std::string& subscription_title(const items::SubscriptionRow& row);

}  // namespace opc_ui::proto

namespace opc_ui {

// The plug-in's answers to the shell that read no connection: the items of a side section's
// header, the palette entry for typing a NodeId, the notation switch and what a closed tab lets go.
// None of them fails: an id that means nothing to the plug-in gives the empty answer.

// The number in decimal with "," between groups of three digits: 1234567 gives "1,234,567".
std::string format_count(std::uint64_t n);

// A palette entry of the "Actions" list that runs the plug-in's command `command`.
halvex::ProtocolAction palette_action(halvex::Glyph icon, std::string title, std::string hint, std::string command);

}  // namespace opc_ui

namespace opc_ui::proto {

// How NodeIds are written: by namespace index ("ns"), by namespace URI ("nsu") or by browse path
// ("path").
enum class Notation : std::uint8_t { Index = 0, Uri = 1, Path = 2 };

// The option of that id (exact text); any other id leaves `notation` as it was. Nothing is saved.
void set_notation(Notation& notation, std::string_view option_id);

// The header items of a side section: for Browse with a connection the variable-properties switch
// ("space-props"), "space-refresh:{id}" and "go-to:{id}"; for Project without one "open-watch"; for
// Certificates without one "export-cert"; for anything else none.
std::vector<halvex::SectionAction> section_actions(halvex::SideSection section,
                                                   std::optional<std::string_view> connection,
                                                   bool show_variable_properties);

// The palette entry that opens the go-to-NodeId dialog (command "go-to").
halvex::ProtocolAction address_action();

// A closed tab of ours lets go of what only its page held: a recording's loaded data and the pane
// text its tab last applied. Nothing else changes; a tab that is not ours is ignored.
void tab_closed(const halvex::TabKey& tab, items::ItemsViews& items, recordings::RecordingLoads& recordings);

}  // namespace opc_ui::proto
