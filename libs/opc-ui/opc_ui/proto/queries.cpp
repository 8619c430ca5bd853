/*
 * Translates the live snapshot into the records the shell draws, and answers its questions that
 * need no connection. Lookups by id go through snapshot.connection and treat a null row as an
 * ordinary case. Pages are named by tab keys built from a ViewKey; tab_closed parses such a key
 * back to find what to release. The snapshot is only read, so changes are confined to the
 * notation, item views and recording loads passed in by reference.
 */
#include <opc_ui/proto/queries.hpp>

#include <opc_ui/proto/tab_key.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/thousands.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

namespace opc_ui::proto {

namespace {

using halvex::LinkState;
using live::StateTone;

// Red sits in the lowest byte and the top byte is dropped: 0xFF336699 gives "#996633".
std::string colour_text(std::uint32_t rgba) {
    return fmt::format("#{:02X}{:02X}{:02X}", rgba & 0xff, (rgba >> 8) & 0xff, (rgba >> 16) & 0xff);
}

std::string site_of(const live::Snapshot& snapshot, std::uint64_t index,
                    std::span<const halvex::project::ProjectSite> project_sites) {
    // The index comes from the connection row, so it is checked before use; one past the list
    // gives an empty site.
    if (index >= snapshot.sites.size()) return {};
    const live::SiteRow& site = snapshot.sites[index];
    // All ids are tried before any name, so a project site with the same id wins even when an
    // earlier one has the same name.
    const auto same_id = std::find_if(project_sites.begin(), project_sites.end(),
                                      [&](const auto& p) { return p.id == site.id; });
    if (same_id != project_sites.end()) return same_id->id;
    const auto same_name = std::find_if(project_sites.begin(), project_sites.end(),
                                        [&](const auto& p) { return hvx_core::ascii::iequal(p.name, site.name); });
    if (same_name != project_sites.end()) return same_name->id;
    // A site the project does not have is shown by this id: the name as the connection was saved
    // under it ("Unsorted"), not its slug. The bench keeps "bench", the id the other plug-ins'
    // benches are filed under.
    return hvx_core::ascii::iequal(site.name, "bench") ? site.id : site.name;
}

// Several tones fold into fewer link states: a refused certificate and a refused login both become
// Failed, while StateTone::Failed becomes FailedOther. A connected bench reports Serving, so code
// looking for a live session should use session_active, which reads the tone itself.
LinkState link_state(const live::ConnSnapshot& row) {
    switch (row.state_tone) {
        case StateTone::Connected: return row.is_bench ? LinkState::Serving : LinkState::Connected;
        case StateTone::Connecting: return LinkState::Connecting;
        case StateTone::Failed: return LinkState::FailedOther;
        case StateTone::NotConnected: return LinkState::NotConnected;
        case StateTone::Untrusted:
        case StateTone::Rejected:
        case StateTone::LoginRefused: return LinkState::Failed;
    }
    // Reached when the tone matches none of the cases, so the function still returns a value.
    return LinkState::NotConnected;
}

bool session_active(const live::ConnSnapshot& row) { return row.state_tone == StateTone::Connected; }

std::string counts_text(const live::RecordingRow& row) {
    std::string text = fmt::format("{} values · {} messages", format_count(row.values), format_count(row.messages));
    if (row.lost != 0) text += fmt::format(" · {} lost", format_count(row.lost));
    return text;
}

// Puts the separator between non-empty parts only: an empty start time followed by "5 min" gives
// "5 min", with no leading dot.
void join(std::string& out, std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += " · ";
    out += part;
}

}  // namespace

// Returns a reference, not a copy, so the result must not be used after the row is gone. A display
// name that is set but empty still wins over the row's own name.
const std::string& subscription_title(const items::SubscriptionRow& row) {
    return row.display_name ? *row.display_name : row.name;
}

// Live-plant and read-only are both read from the single guard value, so a summary never has both
// set. The designated initialisers must follow the declaration order of ConnectionSummary's
// fields.
std::vector<halvex::ConnectionSummary> connection_summaries(const live::Snapshot& snapshot,
                                                            std::span<const halvex::project::ProjectSite> project_sites) {
    std::vector<halvex::ConnectionSummary> out;
    out.reserve(snapshot.connections.size());
    for (const auto& row : snapshot.connections)
        out.push_back({
            .id = row.id,
            .name = row.name,
            .initials = row.initials,
            .color = colour_text(row.color),
            .site = site_of(snapshot, row.site, project_sites),
            .live_plant = row.guard == live::Guard::LivePlant,
            .read_only = row.guard == live::Guard::ReadOnly,
            .kind = halvex::ProtocolKind::OpcUa,
            .state = link_state(row),
        });
    return out;
}

bool is_connected(const live::Snapshot& snapshot, std::string_view id) {
    const auto* row = snapshot.connection(id);
    return row && session_active(*row);
}

bool connection_matches(const live::Snapshot& snapshot, std::string_view id, std::string_view filter) {
    const auto* row = snapshot.connection(id);
    // Leaves early for an unknown id or an empty filter, so the search below runs with a real row
    // and some text to look for.
    if (!row || filter.empty()) return false;
    return std::any_of(row->subscriptions.begin(), row->subscriptions.end(), [&](const auto& sub) {
        return hvx_core::unicode::folded_contains(subscription_title(sub), filter);
    });
}

std::optional<halvex::TabKey> default_item(const live::Snapshot& snapshot, std::string_view id) {
    const auto* row = snapshot.connection(id);
    if (!row) return std::nullopt;
    // Event subscriptions are skipped: with an event subscription 7 before a data subscription 9,
    // a connected row opens the items page of 9. The same row without a session opens its server
    // page.
    const auto data = std::find_if(row->subscriptions.begin(), row->subscriptions.end(),
                                   [](const auto& sub) { return sub.is_events == 0; });
    if (data != row->subscriptions.end() && session_active(*row))
        return tab_key(state::ViewKey::Items{row->id, data->sub_id});
    return tab_key(state::ViewKey::Server{row->id});
}

std::vector<halvex::ProtocolAction> recording_rows(const live::Snapshot& snapshot) {
    std::vector<halvex::ProtocolAction> out;
    out.reserve(snapshot.recordings.size());
    for (const auto& recording : snapshot.recordings) {
        halvex::ProtocolAction row;
        row.section = "Recordings";
        row.title = recording.title;
        join(row.detail, recording.when);
        join(row.detail, recording.duration);
        // The counts are never empty, so the detail always has text even when start and duration
        // are missing.
        join(row.detail, counts_text(recording));
        // An empty server leaves the entry without a connection instead of giving it an empty id.
        if (!recording.server.empty()) row.connection = recording.server;
        row.command = halvex::OpenTab{tab_key(state::ViewKey::Recording{recording.title})};
        row.icon = tessel_ui::icons::file_text;
        row.mono = true;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace opc_ui::proto

namespace opc_ui {

std::string format_count(std::uint64_t n) { return hvx_core::thousands::grouped(n); }

halvex::ProtocolAction palette_action(halvex::Glyph icon, std::string title, std::string hint, std::string command) {
    return halvex::action_entry("Actions", std::move(title), std::move(hint), halvex::nav::Command{std::move(command)},
                                icon);
}

}  // namespace opc_ui

namespace opc_ui::proto {

namespace icons = tessel_ui::icons;

// Accepts the same ids that notation_choice offers as options; matching is case-sensitive, so "NS"
// changes nothing.
void set_notation(Notation& notation, std::string_view option_id) {
    if (option_id == "ns") notation = Notation::Index;
    else if (option_id == "nsu") notation = Notation::Uri;
    else if (option_id == "path") notation = Notation::Path;
}

std::vector<halvex::SectionAction> section_actions(halvex::SideSection section,
                                                   std::optional<std::string_view> connection,
                                                   bool show_variable_properties) {
    using halvex::SideSection;
    if (section == SideSection::Browse && connection) {
        const std::string id(*connection);
        return {
            {show_variable_properties ? "Hide the properties of Variables" : "Show the properties of Variables",
             "space-props", icons::list_tree, show_variable_properties},
            {"Refresh: browse the open nodes again", "space-refresh:" + id, icons::refresh_cw, false},
            {"Go to a NodeId…", "go-to:" + id, icons::arrow_up_right, false},
        };
    }
    if (section == SideSection::Project && !connection)
        return {{"Open watch list…", "open-watch", icons::folder_open, false}};
    if (section == SideSection::Certificates && !connection)
        return {{"Export our certificate", "export-cert", icons::download, false}};
    return {};
}

halvex::ProtocolAction address_action() {
    return palette_action(icons::arrow_up_right, "Go to an OPC UA NodeId…", "Read or write any node", "go-to");
}

// The recording's data is erased by the name held in the tab key, which for tabs opened from
// recording_rows is the recording's title. Loaded data must be stored under that same text to be
// released here.
void tab_closed(const halvex::TabKey& tab, items::ItemsViews& items, recordings::RecordingLoads& recordings) {
    const auto key = parse_tab_key(tab);
    if (!key) return;
    if (const auto* recording = key->as<state::ViewKey::Recording>()) recordings.loads.erase(recording->name);
    if (const auto* page = key->as<state::ViewKey::Items>()) items.applied_panes.erase(*page);
}

}  // namespace opc_ui::proto
