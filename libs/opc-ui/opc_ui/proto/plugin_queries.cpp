/*
 * Answers shell requests that need no snapshot: number formatting, command entries, section header
 * items, the notation switch and clean-up after a closed tab. Commands leave here as plain
 * strings, some with a connection id after a colon, and palette_action wraps such a string in an
 * entry. The two functions that change state, set_notation and tab_closed, do so through
 * references to objects the caller owns.
 */
#include <opc_ui/proto/plugin_queries.hpp>

#include <opc_ui/proto/view_key.hpp>

#include <hvx_core/thousands.hpp>
#include <tessel_ui/icons.hpp>

#include <utility>

namespace opc_ui {

std::string format_count(std::uint64_t n) { return hvx_core::thousands::grouped(n); }

halvex::ProtocolAction palette_action(halvex::Glyph icon, std::string title, std::string hint, std::string command) {
    return halvex::action_entry("Actions", std::move(title), std::move(hint), halvex::nav::Command{std::move(command)},
                                icon);
}

}  // namespace opc_ui

namespace opc_ui::proto {

namespace icons = tessel_ui::icons;

void set_notation(Notation& notation, std::string_view option_id) {
    if (option_id == "ns") notation = Notation::Index;
    else if (option_id == "nsu") notation = Notation::Uri;
    else if (option_id == "path") notation = Notation::Path;
}

std::vector<halvex::SectionAction> section_actions(halvex::SideSection section,
                                                   std::optional<std::string_view> connection,
                                                   bool show_variable_properties) {
    using halvex::SideSection;
    // Browse needs a connection, while the two sections below need its absence: Project with a
    // connection falls through to the empty list. For id "a1" the commands are "space-refresh:a1"
    // and "go-to:a1"; "space-props" carries no id.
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

// The tab key is parsed back into a view; a key that does not parse ends the call before either
// store is touched.
void tab_closed(const halvex::TabKey& tab, state::ItemsViews& items, recordings::RecordingLoads& recordings) {
    const auto key = parse_view_key(tab);
    if (!key) return;
    if (const auto* recording = key->as<ViewKey::Recording>()) recordings.loads.erase(recording->name);
    if (const auto* page = key->as<ViewKey::Items>()) items.applied_panes.erase(*page);
}

}  // namespace opc_ui::proto
