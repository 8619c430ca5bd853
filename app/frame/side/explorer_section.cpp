/*
 * Draws the explorer section anew each frame: header buttons, search box, then the tree in a
 * scroll area. The search text lives with the caller, while the hits, groups and tag count are
 * worked out again from it and lent to the tree as views. Clicks on the header buttons and in the
 * tree collect in one local list that joins the caller's list last.
 */
#include "frame/dialogs/dialog_panels.hpp"
#include "frame/side/explorer_tree.hpp"
#include "frame/menus.hpp"
#include "frame/side/search.hpp"
#include "frame/side/side_panel.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_input.hpp>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Ui;

namespace {

// The Discover menu: one row per plug-in that can discover something. A choice goes straight to the
// caller's list, ahead of the section's own intents.
void discover_menu(Ui& menu, const Registry& registry, Intents& out) {
    DiscoveryPick pick;
    if (!discover_entries(menu, registry, pick))
        widgets::menu_item(menu, std::nullopt, "Nothing to discover in this build", std::nullopt, false, false, 2);
    // The pick stays empty until a menu row is chosen, so a merely open menu adds no intent.
    if (pick) out.push_back(intent::Navigate{pick->first, std::move(pick->second)});
}

}  // namespace

void explorer_section(Ui& ui, const SideInput& in, Intents& out) {
    Intents own;
    side::header(ui, "Explorer", [&](Ui& row) {
        if (widgets::icon_button(row, icons::plus, "New connection (Ctrl N)", 28).clicked_or_activated())
            own.push_back(intent::NewConnection{});
        const auto discover =
            widgets::icon_button(row, icons::radar, "Discover: serial ports, OPC UA servers, MQTT brokers", 28);
        tessel_ui::popup::menu_below(row, discover, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(row.colours()),
                                     [&](Ui& menu) { discover_menu(menu, *in.registry, out); });
        if (widgets::icon_button(row, icons::folder_plus, "New site", 28).clicked_or_activated())
            own.push_back(intent::SitePrompt{});
    });

    std::string scratch;  // without a field to edit, the search starts empty every frame
    // A reference, not a copy: edits made by the search box land in the caller's string and are
    // still there next frame.
    std::string& typed = in.explorer_query ? *in.explorer_query : scratch;
    widgets::search_box(ui, typed, "Search devices, nodes, topics, tags");
    // Taken after the search box has run, so the tree filters by the text as this frame's edits
    // leave it.
    const std::string query = search_query(typed);
    // Without a project the tags and sites are empty spans, yet the registry's connections still
    // get their groups.
    const std::span<const project::ProjectTag> tags =
        in.project ? std::span<const project::ProjectTag>(in.project->tags) : std::span<const project::ProjectTag>();
    const std::span<const project::ProjectSite> sites =
        in.project ? std::span<const project::ProjectSite>(in.project->sites) : std::span<const project::ProjectSite>();
    const auto hits = tag_hits(*in.registry, tags, query);
    const auto groups = explorer_sites(*in.registry, sites, query);
    const std::string count = tag_count_text(*in.registry, tags);

    // The input holds views of the locals above, so `query`, `count`, `hits` and `groups` have to
    // stay alive and unchanged until the scroll area returns. Passing temporaries here would leave
    // the views dangling.
    ExplorerInput tree;
    tree.query = query;
    tree.typed = typed;
    tree.active = in.active;
    tree.tag_count = count;
    tree.hits = hits;
    tree.groups = groups;
    tree.registry = in.registry;
    tree.expanded = in.expanded;
    tree.sites = sites;
    tree.ctx = in.ctx;
    widgets::scroll_area(ui, "explorer-tree", [&](Ui& body) { explorer_tree(body, tree, own); });
    side::append(out, own);
}

}  // namespace halvex::frame
